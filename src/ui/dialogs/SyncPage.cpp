/*
 * Edits the sync account, tries it against the server and lets each tab choose a calendar; Store
 * writes the result to the documents. FindCalendars checks the fields and gets the password, typed
 * or from the secret store, and Connect hands the account to the finder, whose signals bring
 * calendars, a failure or a certificate to judge. SetBusy opens such work and EndWork closes it,
 * and between them they switch buttons, lists and keyboard focus. Editing the server or user stops
 * the work and forgets what was found. The sync's own status comes in through ShowStatus and
 * shares the certificate offer with the page's connection.
 */
#include "ui/dialogs/SyncPage.h"

#include "ui/common/MessageBoxes.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One day, 1440 minutes. The spin box clamps what Load sets, so a stored 2000 shows as 1440, and
// Store then writes 1440.
constexpr int kMaxIntervalMinutes = 24 * 60;

// A fingerprint in groups of four, so that a label can wrap it.
QString GroupedFingerprint(const QByteArray& hex) {
    // "a1b2c3d4e5" becomes "A1B2 C3D4 E5": mid() returns what is left when fewer than four digits
    // remain. This is for display only; comparisons use the ungrouped digits.
    QStringList groups;
    for (qsizetype at = 0; at < hex.size(); at += 4)
        groups << QString::fromLatin1(hex.mid(at, 4)).toUpper();
    return groups.join(QLatin1Char(' '));
}

// The label starts hidden and empty. Whoever changes its text or visibility must call RoomChanged
// or FitWrappedLabels afterwards, which give it the height its lines need.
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
    : QWidget(parent), settings_(files, secrets) {
    setObjectName(QStringLiteral("SyncPage"));
    CreateControls();
    ConnectParts();
    // Nothing runs yet, so this puts the finished controls into their idle state, with "Stop"
    // disabled.
    EndWork();
}

// Stops the work while the labels and buttons EndWork touches still exist; QWidget deletes them
// after this body.
TSyncPage::~TSyncPage() {
    StopWork();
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
    // Push buttons in a dialog are auto-default, and Enter in a field could press one of these
    // instead of the dialog's own default button.
    for (QPushButton* button : {find_, stop_, remove_})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(find_);
    buttons->addWidget(stop_);
    buttons->addStretch();
    buttons->addWidget(remove_);
    layout->addLayout(buttons);

    message_ = WrappedLabel("SyncMessageLabel");
    lastSync_ = WrappedLabel("LastSyncLabel");
    certificate_ = WrappedLabel("CertificateLabel");
    trust_ = Named(new QPushButton(kTrust), "TrustCertificateButton");
    trust_->setAutoDefault(false);
    trust_->hide();
    auto* trustRow = new QHBoxLayout;
    trustRow->addWidget(trust_);
    trustRow->addStretch();
    for (QLabel* label : {message_, lastSync_, certificate_})
        layout->addWidget(label);
    layout->addLayout(trustRow);

    tabList_ = new TSyncTabList;
    // With the only stretch factor in the column, the list takes the spare height.
    layout->addWidget(tabList_, 1);
}

void TSyncPage::ConnectParts() {
    connect(find_, &QPushButton::clicked, this, &TSyncPage::FindCalendars);
    // StopWork itself is silent because Load, Store and Close use it too; the message belongs to
    // the user's click alone.
    connect(stop_, &QPushButton::clicked, this, [this] {
        StopWork();
        ShowMessage(QStringLiteral("Stopped."));
    });
    connect(remove_, &QPushButton::clicked, this, &TSyncPage::RemoveAccount);
    connect(trust_, &QPushButton::clicked, this, &TSyncPage::TrustCertificate);
    // textEdited comes only from the user's typing. The setText in Load and the clear in
    // RemoveAccount do not raise it, so a loaded certificate and consent survive the filling of
    // the fields.
    connect(server_, &QLineEdit::textEdited, this, [this] {
        // Consent and trust were given for the address as it was.
        pinned_.clear();
        plainHttpAccepted_ = false;
        OfferCertificate({});
        AccountEdited();
    });
    connect(user_, &QLineEdit::textEdited, this, &TSyncPage::AccountEdited);

    connect(&settings_, &TSyncAccountSettings::passwordRead, this, &TSyncPage::PasswordRead);
    // The dialog has closed by then: a password that could not be kept
    // must not go unnoticed.
    connect(&settings_, &TSyncAccountSettings::passwordNotKept, this, &ShowError);
    connect(&finder_, &TCalendarFinder::calendarsFound, this, &TSyncPage::CalendarsFound);
    connect(&finder_, &TCalendarFinder::calendarMade, this, &TSyncPage::CalendarMade);
    // An untrusted certificate ends the attempt. Nothing waits for the user's decision: "Trust"
    // starts a new search through FindCalendars.
    connect(&finder_, &TCalendarFinder::certificateUntrusted, this,
            [this](const QByteArray& fingerprint) {
                EndWork();
                OfferCertificate(fingerprint);
            });
    connect(&finder_, &TCalendarFinder::failed, this, &TSyncPage::ConnectionFailed);
    connect(tabList_, &TSyncTabList::newCalendarChosen, this, &TSyncPage::MakeCalendar);
    connect(tabList_, &TSyncTabList::choiceRefused, this, &TSyncPage::ShowMessage);
}

void TSyncPage::Load() {
    StopWork();
    settings_.Load();
    const TSyncAccount& stored = settings_.Account();
    server_->setText(stored.server);
    user_->setText(stored.user);
    password_->clear();
    interval_->setValue(stored.interval);
    pinned_ = stored.certificate;
    plainHttpAccepted_ = stored.plainHttpAccepted;
    accountRemoved_ = false;
    // Each showing starts from the sync's own word.
    failureMended_ = false;
    ShowLastSync();
    finder_.Forget();
    noSecretStore_->setVisible(!settings_.SecretStoreAvailable());
    FitWrappedLabels();
    ShowMessage({});
    // This also takes away an offer made by ShowStatus, until the next status names the
    // certificate again.
    OfferCertificate({});
    // Comes after the fields are filled and accountRemoved_ is reset, because the hint is worked
    // out from both.
    ShowPasswordState();
    tabList_->SetTabs(settings_.Tabs());
    // The lists stand between finding the calendars and removing the account.
    setTabOrder(stop_, trust_);
    tabList_->OrderFocusBetween(trust_, remove_);
}

// The form PasswordStoredFor expects and Store writes: the address with its scheme, the user
// without outer spaces. After RemoveAccount the server is empty, which Store takes as no account.
TSyncAccount TSyncPage::TypedAccount() const {
    return {TSyncAccountSettings::ServerAddress(server_->text()), user_->text().trimmed(),
            interval_->value(), pinned_, plainHttpAccepted_};
}

// The checks run from the cheapest to those that involve the user or the secret store, and the
// first that fails ends the search with its message. TrustCertificate calls this directly, so it
// cannot rely on a disabled button to keep a second search out.
void TSyncPage::FindCalendars() {
    if (Busy())
        return;
    const TSyncAccount account = TypedAccount();
    if (const QString problem = TCalendarFinder::AddressProblem(account.server); !problem.isEmpty())
        return ShowMessage(problem);
    if (account.user.isEmpty())
        return ShowMessage(QStringLiteral("Type your user name on the server."));
    // Consent comes before any password is fetched, so a refusal never touches the secret store.
    if (!MayConnectTo(QUrl(account.server, QUrl::StrictMode)))
        return;
    // A typed password wins over the kept one, even for the loaded account.
    if (!password_->text().isEmpty())
        return Connect(password_->text());
    if (!settings_.PasswordStoredFor(account))
        return ShowMessage(QStringLiteral("Type the password."));
    // Shown before the request, so that an answer given within the call is not overwritten by the
    // busy state.
    SetBusy(QStringLiteral("Reading the password from the secret store..."));
    settings_.ReadPassword();
}

// Plain HTTP to another computer only after the user heard that the
// password travels readable; https is never given up for it.
bool TSyncPage::MayConnectTo(const QUrl& url) {
    if (plainHttpAccepted_ || !TCalendarFinder::NeedsPlainHttpConsent(url))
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
    // Remembered for further searches and saved by Store; editing the server or removing the
    // account takes it back.
    plainHttpAccepted_ = true;
    return true;
}

void TSyncPage::PasswordRead(const QString& password, const QString& error) {
    EndWork();
    if (!error.isEmpty()) {
        // The failed reading has cleared PasswordStored, so the hint that a password is kept must
        // go.
        ShowPasswordState();
        return ShowMessage(error + QStringLiteral(" Type the password."));
    }
    Connect(password);
}

void TSyncPage::Connect(const QString& password) {
    // Besides ending earlier requests, this gives the focus back from "Stop". Otherwise SetBusy
    // would remember "Stop" itself as the place to return to.
    StopWork();
    TDavAccount account;
    // The fields still name the account whose password was read: typing in either one, or removing
    // the account, stops the reading, and its answer is then dropped.
    account.server = QUrl(TSyncAccountSettings::ServerAddress(server_->text()), QUrl::StrictMode);
    account.user = user_->text().trimmed();
    account.password = password;
    account.pinnedCertificate = pinned_;
    account.plainHttpAccepted = plainHttpAccepted_;
    OfferCertificate({});
    SetBusy(QStringLiteral("Connecting to %1...").arg(account.server.host()));
    finder_.Find(account);
}

void TSyncPage::CalendarsFound() {
    // Goes first because it enables the lists, which could not take the focus while disabled, and
    // puts the focus back on "Find Calendars", which the test below looks for.
    EndWork();
    tabList_->SetCalendars(finder_.Calendars(), finder_.CanMakeCalendars());
    // The account works now, whatever the last sync met.
    failureMended_ = true;
    // A sync run already under way does not count. If it ends with no further running status, its
    // failure stays hidden; a status with `running` set after this point gives the sync the last
    // word again.
    runSinceMend_ = false;
    ShowLastSync();
    // Next comes choosing the tabs' calendars.
    if (window()->focusWidget() == find_)
        tabList_->FocusFirstChoice();
    const qsizetype found = finder_.Calendars().size();
    if (found == 0)
        ShowMessage(
            QStringLiteral("Connected. The server holds no task calendar yet: choose \"%1\" "
                           "for a tab.")
                .arg(kNewCalendar));
    else
        ShowMessage(found == 1 ? QStringLiteral("Connected. Found 1 task calendar.")
                               : QStringLiteral("Connected. Found %1 task calendars.").arg(found));
}

void TSyncPage::MakeCalendar(const QString& tabTitle) {
    // A request that cannot start is answered at once, so that the list does not wait for a
    // calendar.
    if (Busy() || !finder_.CanMakeCalendars())
        return tabList_->NewCalendarNotMade();
    SetBusy(QStringLiteral("Making the calendar \"%1\"...").arg(tabTitle));
    finder_.MakeCalendar(tabTitle);
}

// The calendar exists on the server from here on, but the tab's link to it reaches the documents
// through Store.
void TSyncPage::CalendarMade(const TDavCalendarInfo& calendar) {
    EndWork();
    tabList_->NewCalendarMade(calendar);
    ShowMessage(
        QStringLiteral("The calendar \"%1\" was made on the server.").arg(calendar.displayName));
}

void TSyncPage::ConnectionFailed(const QString& message) {
    EndWork();
    // Searches and makings fail through the same signal, so the list is told even when it asked
    // for no calendar.
    tabList_->NewCalendarNotMade();
    ShowMessage(message);
}

void TSyncPage::TrustCertificate() {
    // The button goes; the keyboard goes on where the connection starts.
    if (trust_->hasFocus())
        find_->setFocus(Qt::OtherFocusReason);
    // Copied before the next line empties offered_. The search then runs with the new pin, and
    // Store is what keeps it.
    pinned_ = offered_;
    OfferCertificate({});
    FindCalendars();
}

void TSyncPage::RemoveAccount() {
    if (!Confirm(kRemoveAccountQuestion))
        return;
    StopWork();
    // Typing the same account again before OK must not bring back the hint of a kept password.
    accountRemoved_ = true;
    server_->clear();
    user_->clear();
    password_->clear();
    // Clearing the fields from code raises no textEdited, so what that handler resets is reset
    // here by hand.
    pinned_.clear();
    plainHttpAccepted_ = false;
    finder_.Forget();
    tabList_->UnsyncAll();
    OfferCertificate({});
    ShowPasswordState();
    ShowMessage(QStringLiteral("The account goes with OK; every task stays."));
}

// Runs at each keystroke. The calendars found belong to the account as it was, so the lists lose
// them and can no longer ask for a new one.
void TSyncPage::AccountEdited() {
    StopWork();
    finder_.Forget();
    tabList_->SetCalendars({}, false);
    ShowPasswordState();
}

bool TSyncPage::Store() {
    // Ends the work before the fields and lists are read, so that no late answer changes them.
    StopWork();
    const bool changed = settings_.Store(TypedAccount(), tabList_->Tabs(), password_->text());
    password_->clear();
    return changed;
}

void TSyncPage::Close() {
    StopWork();
    finder_.Forget();
}

// May be called with nothing running. Both sources are stopped before EndWork, which asks Busy()
// what state to show.
void TSyncPage::StopWork() {
    finder_.Stop();
    settings_.StopReadingPassword();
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
    // A certificate the user has just trusted equals pinned_ and is not offered again, even while
    // the status still names it.
    if (untrusted)
        OfferCertificate(status.untrustedCertificate);
    else if (offeredBySync_)
        OfferCertificate({});
    offeredBySync_ = untrusted;
}

void TSyncPage::ShowLastSync() {
    QStringList lines;
    // Both lines can stand together, as when an earlier sync worked and a later one failed; with
    // neither, the label is hidden.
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
    // The window's own focus widget is known even while another window is active. Focus elsewhere
    // in the dialog, outside this page, is left alone.
    QWidget* focus = window()->focusWidget();
    const bool focusHere = focus && isAncestorOf(focus);
    focusBeforeWork_ = focusHere ? focus : nullptr;
    // The order matters: a disabled button cannot take the focus, so "Stop" is enabled first, and
    // "Find Calendars" is disabled only after the focus has left it, or Qt would pass the focus on
    // to the next control.
    stop_->setEnabled(true);
    if (focusHere)
        stop_->setFocus(Qt::OtherFocusReason);
    find_->setEnabled(false);
    tabList_->SetChoicesEnabled(false);
}

void TSyncPage::EndWork() {
    // The state is asked for, not assumed, so a call while other work still runs leaves the page
    // busy.
    const bool busy = Busy();
    find_->setEnabled(!busy);
    tabList_->SetChoicesEnabled(!busy);
    // If the user has moved on from "Stop", the focus stays there. The former place may be gone,
    // disabled or hidden, as the trust button is after a click; "Find Calendars", enabled just
    // above, then takes the focus.
    if (!busy && window()->focusWidget() == stop_) {
        QWidget* back =
            focusBeforeWork_ && focusBeforeWork_->isEnabled() && focusBeforeWork_->isVisible()
                ? focusBeforeWork_.data()
                : find_;
        back->setFocus(Qt::OtherFocusReason);
    }
    if (!busy)
        focusBeforeWork_ = nullptr;
    // Last, because disabling "Stop" while it has the focus would send the focus to its neighbour.
    stop_->setEnabled(busy);
}

void TSyncPage::ShowMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    RoomChanged();
}

// An empty fingerprint withdraws the offer but leaves the message alone, so callers set or clear
// that themselves. An offer replaces whatever message stood there.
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
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // while the page is not on screen, and the heights could not be settled before it shows.
        const bool shown = !label->isHidden() && !label->text().isEmpty() && width > 0;
        const int height = shown ? label->heightForWidth(width) : 0;
        changed = changed || label->minimumHeight() != height;
        // Done for each label, even once a change is found. A hidden label gets 0 and so gives its
        // room back.
        label->setMinimumHeight(height);
    }
    return changed;
}

// Signals even when no label height changed, because showing or hiding the trust button changes
// the needed room too.
void TSyncPage::RoomChanged() {
    FitWrappedLabels();
    emit roomChanged();
}

void TSyncPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a changed height is signalled. If the dialog grows in answer, the resize that follows
    // finds the same heights at the same width and the exchange ends.
    if (FitWrappedLabels())
        emit roomChanged();
}

void TSyncPage::ShowPasswordState() {
    const TSyncAccount& loaded = settings_.Account();
    // Compares the text exactly as typed, so the hint goes with the first differing letter and
    // returns when that letter is deleted.
    const bool kept = settings_.PasswordStored() && server_->text() == loaded.server &&
                      user_->text() == loaded.user && !accountRemoved_;
    password_->setPlaceholderText(kept ? (settings_.SecretStoreAvailable()
                                              ? kPasswordKept
                                              : QStringLiteral("Kept until Tasklume ends"))
                                       : QString());
}
