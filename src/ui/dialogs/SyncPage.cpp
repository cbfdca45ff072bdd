#include "ui/dialogs/SyncPage.h"

#include "data/DataFiles.h"
#include "data/TabOperations.h"
#include "data/ValueForms.h"
#include "sync/DavTransport.h"
#include "sync/SyncStatus.h"
#include "ui/common/MessageBoxes.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kMaxIntervalMinutes = 24 * 60;

// What the files hold, read without adding the elements they lack, as the
// binding classes' reads would: options opened and cancelled leave the
// documents as they were.
QString PresentValue(pugi::xml_node parent, const char* name) {
    return PresentString(parent, name).value_or(QString());
}

struct TStoredAccount {
    QString server;
    QString user;
    QString certificate;
    int interval = TXMLSyncType::kDefaultInterval;
    bool intervalStored = false; // as a positive number
    bool plainHttpAccepted = false;
};

TStoredAccount StoredAccount(TDataFiles& files) {
    const pugi::xml_node sync = files.Settings().Element().child(TXMLSyncType::kElementName);
    TStoredAccount stored{PresentValue(sync, "Server"), PresentValue(sync, "User"),
                          PresentValue(sync, "Certificate")};
    int minutes = 0;
    if (ValueForms::TryParseInteger(PresentValue(sync, "Interval").toStdString(), minutes) &&
        minutes > 0) {
        stored.interval = minutes;
        stored.intervalStored = true;
    }
    stored.plainHttpAccepted = PresentValue(sync, "PlainHttp") == QLatin1String("1");
    return stored;
}

// A fingerprint in groups of four, so that a label can wrap it.
QString GroupedFingerprint(const QByteArray& hex) {
    QStringList groups;
    for (qsizetype at = 0; at < hex.size(); at += 4)
        groups << QString::fromLatin1(hex.mid(at, 4)).toUpper();
    return groups.join(QLatin1Char(' '));
}

QLabel* WrappedLabel(const char* name) {
    QLabel* label = MakePlainLabel(QString());
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    // Addresses in a message must not widen the dialog.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(1);
    label->hide();
    return label;
}

} // namespace

TSyncPage::TSyncPage(TDataFiles& files, TSecretStore& secrets, QWidget* parent)
    : QWidget(parent), files_(files), secrets_(secrets) {
    setObjectName(QStringLiteral("SyncPage"));
    CreateControls();
    connect(&secrets_, &TSecretStore::passwordRead, this, &TSyncPage::PasswordRead);
    connect(&secrets_, &TSecretStore::passwordWritten, this, &TSyncPage::PasswordWritten);
}

TSyncPage::~TSyncPage() {
    StopWork();
}

QString TSyncPage::StoredCalendar(const TXMLATabType& tab) {
    return PresentValue(tab.Element(), "Calendar");
}

QString TSyncPage::StoredCalendarName(const TXMLATabType& tab) {
    return PresentValue(tab.Element(), "CalendarName");
}

void TSyncPage::CreateControls() {
    // A little tighter than the other pages, so that the tabs of a usual
    // list fit below the account without scrolling.
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    auto* fields = new QFormLayout;
    fields->setVerticalSpacing(4);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto addField = [&](const QString& caption, QWidget* field, const QString& description) {
        QLabel* label = MakePlainLabel(caption);
        LabelField(label, field, description);
        fields->addRow(label, field);
    };
    server_ = Named(new QLineEdit, "SyncServerEdit");
    server_->setPlaceholderText(QStringLiteral("https://dav.example.com/"));
    addField(QStringLiteral("&Server:"), server_,
             QStringLiteral("The address of your CalDAV server"));
    user_ = Named(new QLineEdit, "SyncUserEdit");
    addField(QStringLiteral("&User name:"), user_, QStringLiteral("Your user name on the server"));
    password_ = Named(new QLineEdit, "SyncPasswordEdit");
    password_->setEchoMode(QLineEdit::Password);
    addField(QStringLiteral("&Password:"), password_,
             QStringLiteral("Your password on the server; type it only to change it"));
    interval_ = Named(new QSpinBox, "SyncIntervalEdit");
    interval_->setRange(1, kMaxIntervalMinutes);
    interval_->setSuffix(QStringLiteral(" minutes"));
    addField(QStringLiteral("Sync &every:"), interval_,
             QStringLiteral("Minutes between two syncs"));
    layout->addLayout(fields);

    noSecretStore_ = WrappedLabel("NoSecretStoreLabel");
    noSecretStore_->setText(kNoSecretStore);
    layout->addWidget(noSecretStore_);

    find_ = Named(new QPushButton(QStringLiteral("&Find Calendars")), "FindCalendarsButton");
    stop_ = Named(new QPushButton(QStringLiteral("S&top")), "StopButton");
    remove_ = Named(new QPushButton(kRemoveAccount), "RemoveAccountButton");
    for (QPushButton* button : {find_, stop_, remove_})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(find_);
    buttons->addWidget(stop_);
    buttons->addStretch();
    buttons->addWidget(remove_);
    layout->addLayout(buttons);
    connect(find_, &QPushButton::clicked, this, &TSyncPage::FindCalendars);
    connect(stop_, &QPushButton::clicked, this, [this] {
        StopWork();
        ShowMessage(QStringLiteral("Stopped."));
    });
    connect(remove_, &QPushButton::clicked, this, &TSyncPage::RemoveAccount);

    message_ = WrappedLabel("SyncMessageLabel");
    lastSync_ = WrappedLabel("LastSyncLabel");
    certificate_ = WrappedLabel("CertificateLabel");
    trust_ = Named(new QPushButton(kTrust), "TrustCertificateButton");
    trust_->setAutoDefault(false);
    trust_->hide();
    connect(trust_, &QPushButton::clicked, this, &TSyncPage::TrustCertificate);
    auto* trustRow = new QHBoxLayout;
    trustRow->addWidget(trust_);
    trustRow->addStretch();
    for (QLabel* label : {message_, lastSync_, certificate_})
        layout->addWidget(label);
    layout->addLayout(trustRow);

    layout->addWidget(CreateTabList(), 1);

    connect(server_, &QLineEdit::textEdited, this, [this] {
        // Consent and trust were given for the address as it was.
        pinned_.clear();
        plainHttpAccepted_ = false;
        OfferCertificate({});
        AccountEdited();
    });
    connect(user_, &QLineEdit::textEdited, this, &TSyncPage::AccountEdited);
    EndWork();
}

void TSyncPage::Load() {
    StopWork();
    const TStoredAccount stored = StoredAccount(files_);
    loadedServer_ = stored.server;
    loadedUser_ = stored.user;
    server_->setText(loadedServer_);
    user_->setText(loadedUser_);
    password_->clear();
    interval_->setValue(stored.interval);
    pinned_ = stored.certificate.toLatin1();
    plainHttpAccepted_ = stored.plainHttpAccepted;
    // Asking the store would have it ask the user to unlock it whenever
    // the options open; the first connection finds out.
    passwordStored_ = !loadedServer_.isEmpty() && !loadedUser_.isEmpty();
    accountRemoved_ = false;
    // Each showing starts from the sync's own word.
    failureMended_ = false;
    ShowLastSync();
    calendars_.clear();
    home_ = QUrl();
    transport_.reset();
    noSecretStore_->setVisible(!secrets_.Available());
    FitWrappedLabels();
    ShowMessage({});
    OfferCertificate({});
    ShowPasswordState();
    RebuildTabRows();
}

QString TSyncPage::ServerText() const {
    QString text = server_->text().trimmed();
    if (!text.isEmpty() && !text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("https://"));
    return text;
}

QUrl TSyncPage::ServerUrl(QString* problem) const {
    const QString text = ServerText();
    QString why;
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty())
        why = QStringLiteral("Type the address of the server.");
    else if (!url.isValid() || url.host().isEmpty())
        why = QStringLiteral("\"%1\" is no server address.").arg(text);
    else
        why = TDavTransport(TDavAccount{url, {}, {}, {}, true}).RefusalOf(url);
    if (problem)
        *problem = why;
    return url;
}

void TSyncPage::FindCalendars() {
    if (Busy())
        return;
    QString problem;
    const QUrl url = ServerUrl(&problem);
    if (!problem.isEmpty())
        return ShowMessage(problem);
    if (user_->text().trimmed().isEmpty())
        return ShowMessage(QStringLiteral("Type your user name on the server."));
    if (!MayConnectTo(url))
        return;
    if (!password_->text().isEmpty())
        return Connect(password_->text());
    if (!passwordStored_)
        return ShowMessage(QStringLiteral("Type the password."));
    readingPassword_ = true;
    SetBusy(QStringLiteral("Reading the password from the secret store..."));
    secrets_.ReadPassword(LoadedAccount());
}

// Plain HTTP to another computer only after the user heard that the
// password travels readable; https is never given up for it.
bool TSyncPage::MayConnectTo(const QUrl& url) {
    const TDavTransport probe(TDavAccount{url, {}, {}, {}, plainHttpAccepted_});
    if (probe.RefusalOf(url).isEmpty())
        return true;
    const TMessageBoxes::Answer answer = TMessageBoxes::Current().Show(
        QStringLiteral("Warning"), TMessageBoxes::Icon::Warning, TMessageBoxes::Buttons::YesNo,
        QStringLiteral("%1 is reached over plain http, without encryption: your password and "
                       "your tasks travel readable, and anyone on the way can read them.\n\n"
                       "Connect all the same?")
            .arg(url.host()));
    if (answer != TMessageBoxes::Answer::Yes) {
        ShowMessage(QStringLiteral("Not connected: use an https address for %1.").arg(url.host()));
        return false;
    }
    plainHttpAccepted_ = true;
    return true;
}

void TSyncPage::PasswordRead(const TSecretStore::TAccount& account, const QString& password,
                             const QString& error) {
    if (!readingPassword_ || !(account == LoadedAccount()))
        return;
    readingPassword_ = false;
    EndWork();
    if (!error.isEmpty()) {
        passwordStored_ = false;
        ShowPasswordState();
        return ShowMessage(error + QStringLiteral(" Type the password."));
    }
    Connect(password);
}

void TSyncPage::Connect(const QString& password) {
    StopWork();
    TDavAccount account;
    account.server = ServerUrl();
    account.user = user_->text().trimmed();
    account.password = password;
    account.pinnedCertificate = pinned_;
    account.plainHttpAccepted = plainHttpAccepted_;
    transport_ = std::make_unique<TDavTransport>(account);
    auto* job = new TDavDiscoveryJob(*transport_, this);
    job_ = job;
    connect(job, &TDavJob::finished, this, &TSyncPage::DiscoveryFinished);
    OfferCertificate({});
    SetBusy(QStringLiteral("Connecting to %1...").arg(account.server.host()));
    job->Start();
}

void TSyncPage::DiscoveryFinished() {
    auto* job = qobject_cast<TDavDiscoveryJob*>(job_.data());
    job_ = nullptr;
    job->deleteLater();
    EndWork();
    if (job->Failed()) {
        const TDavReply& error = job->Error();
        if (error.status == 401)
            return ShowMessage(QStringLiteral("The server refused the user name or the password."));
        if (error.failure == TDavFailure::UntrustedCertificate)
            return OfferCertificate(error.fingerprint);
        return ShowMessage(error.message);
    }
    home_ = job->HomeSet();
    TakeCalendars(job->Calendars());
    // The account works now, whatever the last sync met.
    failureMended_ = true;
    runSinceMend_ = false;
    ShowLastSync();
    // Next comes choosing the tabs' calendars.
    if (window()->focusWidget() == find_ && !rows_.empty())
        rows_.front().choice->setFocus(Qt::OtherFocusReason);
    const qsizetype found = calendars_.size();
    if (found == 0)
        ShowMessage(
            QStringLiteral("Connected. The server holds no task calendar yet: choose \"%1\" "
                           "for a tab.")
                .arg(kNewCalendar));
    else
        ShowMessage(found == 1 ? QStringLiteral("Connected. Found 1 task calendar.")
                               : QStringLiteral("Connected. Found %1 task calendars.").arg(found));
}

void TSyncPage::TrustCertificate() {
    // The button goes; the keyboard goes on where the connection starts.
    if (trust_->hasFocus())
        find_->setFocus(Qt::OtherFocusReason);
    pinned_ = offered_;
    OfferCertificate({});
    FindCalendars();
}

void TSyncPage::RemoveAccount() {
    if (!Confirm(kRemoveAccountQuestion))
        return;
    StopWork();
    accountRemoved_ = true;
    server_->clear();
    user_->clear();
    password_->clear();
    pinned_.clear();
    plainHttpAccepted_ = false;
    calendars_.clear();
    home_ = QUrl();
    transport_.reset();
    for (TTabRow& row : rows_) {
        row.calendar.clear();
        row.calendarName.clear();
    }
    FillAllChoices();
    OfferCertificate({});
    ShowPasswordState();
    ShowMessage(QStringLiteral("The account goes with OK; every task stays."));
}

void TSyncPage::AccountEdited() {
    StopWork();
    calendars_.clear();
    home_ = QUrl();
    transport_.reset();
    FillAllChoices();
    ShowPasswordState();
}

bool TSyncPage::Store() {
    StopWork();
    const TStoredAccount stored = StoredAccount(files_);
    const QString server = ServerText();
    const QString user = user_->text().trimmed();
    bool changed = false;
    // Only what changed is written, so an untouched page adds nothing.
    const auto store = [&](bool differs, const auto& write) {
        if (!differs)
            return;
        write(files_.Settings().Sync());
        changed = true;
    };
    store(server != stored.server, [&](const TXMLSyncType& sync) { sync.SetServer(server); });
    store(user != stored.user, [&](const TXMLSyncType& sync) { sync.SetUser(user); });
    const QString certificate = QString::fromLatin1(pinned_);
    store(certificate != stored.certificate,
          [&](const TXMLSyncType& sync) { sync.SetCertificate(certificate); });
    // An account always has its interval as a number.
    store(interval_->value() != stored.interval || (!server.isEmpty() && !stored.intervalStored),
          [&](const TXMLSyncType& sync) { sync.SetInterval(interval_->value()); });
    store(plainHttpAccepted_ != stored.plainHttpAccepted,
          [&](const TXMLSyncType& sync) { sync.SetPlainHttpAccepted(plainHttpAccepted_); });

    const TXMLTabsType tabs = files_.Tasks().ToDoData().Tabs();
    for (int i = 0; i < tabs.Count() && size_t(i) < rows_.size(); ++i) {
        const TXMLATabType tab = tabs.ATab(i);
        const TTabRow& row = rows_[size_t(i)];
        if (TabOperations::SyncTabWith(tab, row.calendar))
            changed = true;
        // The name only names the calendar here: the sync needs no new start.
        if (StoredCalendarName(tab) != row.calendarName)
            tab.SetCalendarName(row.calendarName);
    }

    const TSecretStore::TAccount account{server, user};
    const bool accountMoved = !(account == LoadedAccount());
    if (!password_->text().isEmpty() && !server.isEmpty()) {
        writing_ = account;
        secrets_.WritePassword(account, password_->text());
        changed = true;
    }
    // The password of an account that is gone, or now named otherwise,
    // does not stay behind in the store.
    if (accountMoved && !loadedServer_.isEmpty())
        secrets_.DeletePassword(LoadedAccount());
    password_->clear();
    return changed;
}

// The dialog has closed by then: a password that could not be kept must
// not go unnoticed, or every sync would fail without the user knowing why.
void TSyncPage::PasswordWritten(const TSecretStore::TAccount& account, const QString& error) {
    if (!(account == writing_))
        return;
    writing_ = {};
    if (!error.isEmpty())
        ShowError(QStringLiteral("The password of %1 could not be kept in the secret store: %2")
                      .arg(account.user, error));
}

void TSyncPage::Close() {
    StopWork();
    transport_.reset();
    home_ = QUrl();
}

void TSyncPage::StopWork() {
    if (job_)
        delete job_.data();
    job_ = nullptr;
    readingPassword_ = false;
    EndWork();
}

void TSyncPage::ShowStatus(const TSyncStatus& status) {
    status_ = status;
    // A run that ends after the page's connection worked has the last word.
    if (status.running)
        runSinceMend_ = true;
    else if (runSinceMend_)
        failureMended_ = false;
    ShowLastSync();
    // The sync's own word on the certificate holds until the next run says
    // otherwise; one found by the page's connection stays.
    const bool untrusted =
        !status.untrustedCertificate.isEmpty() && status.untrustedCertificate != pinned_;
    if (untrusted)
        OfferCertificate(status.untrustedCertificate);
    else if (offeredBySync_)
        OfferCertificate({});
    offeredBySync_ = untrusted;
}

void TSyncPage::ShowLastSync() {
    QStringList lines;
    if (status_.lastSuccess.isValid())
        lines << QStringLiteral("Last synced %1.")
                     .arg(QLocale().toString(status_.lastSuccess.toLocalTime(),
                                             QLocale::ShortFormat));
    if (!status_.lastFailure.isEmpty() && !failureMended_)
        lines << QStringLiteral("The last sync failed: %1").arg(status_.lastFailure);
    lastSync_->setText(lines.join(QLatin1Char('\n')));
    lastSync_->setVisible(!lines.isEmpty());
    RoomChanged();
}

// While the page works, the keyboard waits on "Stop", where Space stops
// it; afterwards it goes back where it was, never on to the next button
// (which was "Remove account").
void TSyncPage::SetBusy(const QString& message) {
    ShowMessage(message);
    QWidget* focus = window()->focusWidget();
    const bool focusHere = focus && isAncestorOf(focus);
    focusBeforeWork_ = focusHere ? focus : nullptr;
    stop_->setEnabled(true);
    if (focusHere)
        stop_->setFocus(Qt::OtherFocusReason);
    find_->setEnabled(false);
    for (const TTabRow& row : rows_)
        row.choice->setEnabled(false);
}

void TSyncPage::EndWork() {
    const bool busy = Busy();
    find_->setEnabled(!busy);
    for (const TTabRow& row : rows_)
        row.choice->setEnabled(!busy);
    if (!busy && window()->focusWidget() == stop_) {
        QWidget* back =
            focusBeforeWork_ && focusBeforeWork_->isEnabled() && focusBeforeWork_->isVisible()
                ? focusBeforeWork_.data()
                : find_;
        back->setFocus(Qt::OtherFocusReason);
    }
    if (!busy)
        focusBeforeWork_ = nullptr;
    stop_->setEnabled(busy);
}

void TSyncPage::ShowMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    RoomChanged();
}

void TSyncPage::OfferCertificate(const QByteArray& fingerprint) {
    offered_ = fingerprint;
    if (!fingerprint.isEmpty()) {
        ShowMessage(QStringLiteral("This computer does not vouch for the server's certificate. "
                                   "Trust it only if its SHA-256 fingerprint is your server's:"));
        certificate_->setText(GroupedFingerprint(fingerprint));
    }
    certificate_->setVisible(!fingerprint.isEmpty());
    trust_->setVisible(!fingerprint.isEmpty());
    RoomChanged();
}

// A label that wraps asks a layout for one line at least; the page asks
// for all of its lines at the page's width, so that the dialog grows for
// them rather than squeeze the fields.
bool TSyncPage::FitWrappedLabels() {
    const QMargins margins = layout()->contentsMargins();
    const int width = contentsRect().width() - margins.left() - margins.right();
    bool changed = false;
    for (QLabel* label : {noSecretStore_, message_, lastSync_, certificate_}) {
        const bool shown = !label->isHidden() && !label->text().isEmpty() && width > 0;
        const int height = shown ? label->heightForWidth(width) : 0;
        changed = changed || label->minimumHeight() != height;
        label->setMinimumHeight(height);
    }
    return changed;
}

void TSyncPage::RoomChanged() {
    FitWrappedLabels();
    emit roomChanged();
}

void TSyncPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FitWrappedLabels())
        emit roomChanged();
}

void TSyncPage::ShowPasswordState() {
    const bool kept = passwordStored_ && server_->text() == loadedServer_ &&
                      user_->text() == loadedUser_ && !accountRemoved_;
    password_->setPlaceholderText(
        kept ? (secrets_.Available() ? kPasswordKept : QStringLiteral("Kept until Tasklume ends"))
             : QString());
}
