/*
 * Carries the sync account between the documents, the secret store and the page that edits it.
 * Load takes a snapshot, which also names the account whose password is read, compared or deleted
 * later, so it comes before ReadPassword and Store. Store reads the documents afresh, writes the
 * differences and then settles the password under the account's new name. The store answers by
 * signals, and answers for an account not being waited for are dropped.
 */
#include "ui/dialogs/SyncAccountSettings.h"

#include "data/DataFiles.h"
#include "data/TabOperations.h"
#include "data/ValueForms.h"
#include "data/XmlBinding.h"

namespace {

// What the files hold, read without adding the elements they lack, as the
// binding classes' reads would: options opened and cancelled leave the
// documents as they were.
QString PresentValue(pugi::xml_node parent, const char* name) {
    return PresentString(parent, name).value_or(QString());
}

// The flag tells an interval really stored from the default of TSyncAccount; both may be the same
// number, and Store must still write the default out.
struct TStoredAccount {
    TSyncAccount account;
    bool intervalStored = false; // as a positive number
};

TStoredAccount StoredAccount(TDataFiles& files) {
    const pugi::xml_node sync = files.Settings().Element().child(TXMLSyncType::kElementName);
    TStoredAccount stored;
    stored.account.server = PresentValue(sync, "Server");
    stored.account.user = PresentValue(sync, "User");
    stored.account.certificate = PresentValue(sync, "Certificate").toLatin1();
    // Text that is no integer, zero and negative numbers leave the default: "30" reads as 30, "0"
    // and "-5" as kDefaultInterval with intervalStored false.
    int minutes = 0;
    if (ValueForms::TryParseInteger(PresentValue(sync, "Interval").toStdString(), minutes) &&
        minutes > 0) {
        stored.account.interval = minutes;
        stored.intervalStored = true;
    }
    stored.account.plainHttpAccepted = PresentValue(sync, "PlainHttp") == QLatin1String("1");
    return stored;
}

// Keeps the order of the tab elements, because Store pairs its entries with them by position.
std::vector<TTabCalendar> StoredTabs(TDataFiles& files) {
    const TXMLTabsType tabs = files.Tasks().ToDoData().Tabs();
    std::vector<TTabCalendar> stored;
    stored.reserve(size_t(tabs.Count()));
    for (int i = 0; i < tabs.Count(); ++i) {
        const TXMLATabType tab = tabs.ATab(i);
        stored.push_back({tab.Title(), PresentValue(tab.Element(), "Calendar"),
                          PresentValue(tab.Element(), "CalendarName")});
    }
    return stored;
}

} // namespace

QString TSyncAccountSettings::ServerAddress(const QString& text) {
    QString address = text.trimmed();
    if (!address.isEmpty() && !address.contains(QLatin1String("://")))
        address.prepend(QStringLiteral("https://"));
    return address;
}

TSyncAccountSettings::TSyncAccountSettings(TDataFiles& files, TSecretStore& secrets,
                                           QObject* parent)
    : QObject(parent), files_(files), secrets_(secrets) {
    connect(&secrets_, &TSecretStore::passwordRead, this, &TSyncAccountSettings::PasswordRead);
    connect(&secrets_, &TSecretStore::passwordWritten, this,
            &TSyncAccountSettings::PasswordWritten);
}

void TSyncAccountSettings::Load() {
    reading_ = false;
    loaded_ = StoredAccount(files_).account;
    tabs_ = StoredTabs(files_);
    // Only an assumption, made anew at each loading: a failed reading sets it to false until then.
    passwordStored_ = !loaded_.server.isEmpty() && !loaded_.user.isEmpty();
}

bool TSyncAccountSettings::PasswordStoredFor(const TSyncAccount& typed) const {
    return passwordStored_ && ServerAddress(loaded_.server) == typed.server &&
           loaded_.user.trimmed() == typed.user;
}

void TSyncAccountSettings::ReadPassword() {
    // Set before the request, so that an answer given within the call is not dropped.
    reading_ = true;
    secrets_.ReadPassword(LoadedAccount());
}

void TSyncAccountSettings::PasswordRead(const TSecretStore::TAccount& account,
                                        const QString& password, const QString& error) {
    if (!reading_ || !(account == LoadedAccount()))
        return;
    // Cleared before the signal, so that a slot may start another reading.
    reading_ = false;
    if (!error.isEmpty())
        passwordStored_ = false;
    emit passwordRead(password, error);
}

bool TSyncAccountSettings::Store(const TSyncAccount& account, const std::vector<TTabCalendar>& tabs,
                                 const QString& newPassword) {
    const TStoredAccount stored = StoredAccount(files_);
    bool changed = false;
    // Only what changed is written, so an untouched page adds nothing.
    const auto store = [&](bool differs, const auto& write) {
        if (!differs)
            return;
        write(files_.Settings().Sync());
        changed = true;
    };
    store(account.server != stored.account.server,
          [&](const TXMLSyncType& sync) { sync.SetServer(account.server); });
    store(account.user != stored.account.user,
          [&](const TXMLSyncType& sync) { sync.SetUser(account.user); });
    store(account.certificate != stored.account.certificate, [&](const TXMLSyncType& sync) {
        sync.SetCertificate(QString::fromLatin1(account.certificate));
    });
    // An account always has its interval as a number.
    store(account.interval != stored.account.interval ||
              (!account.server.isEmpty() && !stored.intervalStored),
          [&](const TXMLSyncType& sync) { sync.SetInterval(account.interval); });
    store(account.plainHttpAccepted != stored.account.plainHttpAccepted,
          [&](const TXMLSyncType& sync) { sync.SetPlainHttpAccepted(account.plainHttpAccepted); });

    // Tabs pair by index, so `tabs` must keep the order Load gave. The loop ends with the shorter
    // list and leaves further elements as they are.
    const TXMLTabsType tabElements = files_.Tasks().ToDoData().Tabs();
    for (int i = 0; i < tabElements.Count() && size_t(i) < tabs.size(); ++i) {
        const TXMLATabType tab = tabElements.ATab(i);
        const TTabCalendar& chosen = tabs[size_t(i)];
        if (TabOperations::SyncTabWith(tab, chosen.calendar))
            changed = true;
        // The name only names the calendar here: the sync needs no new start.
        if (PresentValue(tab.Element(), "CalendarName") != chosen.calendarName)
            tab.SetCalendarName(chosen.calendarName);
    }

    const TSecretStore::TAccount named{account.server, account.user};
    if (!newPassword.isEmpty() && !account.server.isEmpty()) {
        // Noted before the call for PasswordWritten to compare. The typed password counts as a
        // change even if it equals the kept one, which is not read here.
        writing_ = named;
        secrets_.WritePassword(named, newPassword);
        changed = true;
    }
    // The password of an account that is gone, or now named otherwise,
    // does not stay behind in the store.
    if (!(named == LoadedAccount()) && !loaded_.server.isEmpty())
        secrets_.DeletePassword(LoadedAccount());
    // loaded_ still holds the account from before; the next Load renews it.
    return changed;
}

void TSyncAccountSettings::PasswordWritten(const TSecretStore::TAccount& account,
                                           const QString& error) {
    if (!(account == writing_))
        return;
    writing_ = {};
    if (!error.isEmpty())
        emit passwordNotKept(
            QStringLiteral("The password of %1 could not be kept in the secret store: %2")
                .arg(account.user, error));
}
