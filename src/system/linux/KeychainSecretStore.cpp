#include "system/linux/KeychainSecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <algorithm>
#include <functional>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Tasklume");

// qtkeychain reaches the Secret Service through libsecret, and KWallet of
// Plasma 5 directly; Plasma 6's KWallet answers as a Secret Service.
const QString kSecretService = QStringLiteral("org.freedesktop.secrets");
const QStringList kStoreNames{kSecretService, QStringLiteral("org.kde.kwalletd5")};

QString RefusedError() {
    return QStringLiteral("The secret store refused access: unlock it and try again.");
}

QString MessageFor(const QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return {};
    case QKeychain::EntryNotFound:
        return TSecretStore::NothingStoredError();
    case QKeychain::NoBackendAvailable:
        return QStringLiteral(
            "No secret store is running on this desktop (GNOME Keyring or KWallet).");
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return RefusedError();
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("The secret store could not delete the password: %1")
            .arg(job.errorString());
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("The secret store failed: %1").arg(job.errorString());
}

// A job is left without a parent and deletes itself once it has finished:
// libsecret calls back into the job, so it must outlive a store destroyed
// while waiting for the user to unlock the keyring. The answer then goes
// nowhere, as the connection ends with the store.
template <class Job> Job* NewJob(const TSecretStore::TAccount& account) {
    auto* job = new Job(kService);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(TKeychainSecretStore::KeyFor(account));
    return job;
}

// qtkeychain reports a password in a locked keyring as missing, and a
// delete that could not unlock the keyring as done. The Secret Service's
// search sees locked items without unlocking them: `answer` learns whether
// the account's password is among them (never, with KWallet of Plasma 5).
void FindLockedPassword(const TSecretStore::TAccount& account, QObject* context,
                        std::function<void(bool locked)> answer) {
    using TAttributes = QMap<QString, QString>;
    [[maybe_unused]] static const QMetaType registered = qDBusRegisterMetaType<TAttributes>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        kSecretService, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        TAttributes{{QStringLiteral("server"), kService},
                    {QStringLiteral("user"), TKeychainSecretStore::KeyFor(account)}});
    search.setAutoStartService(false);
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(search), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [answer = std::move(answer)](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> found = *done;
            answer(found.isValid() && !found.argumentAt<1>().isEmpty());
        });
}

} // namespace

bool TKeychainSecretStore::StoreRunning(const QDBusConnection& bus) {
    // A store the bus would only start on the first call does not count:
    // started that way it has no unlocked keyring, and would first ask for
    // a keyring password.
    if (!bus.isConnected())
        return false;
    const QDBusConnectionInterface* names = bus.interface();
    return std::any_of(kStoreNames.begin(), kStoreNames.end(),
                       [names](const QString& name) { return names->isServiceRegistered(name); });
}

QString TKeychainSecretStore::KeyFor(const TAccount& account) {
    QString server = account.server;
    server.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('@'), QLatin1String("%40"));
    return account.user + QLatin1Char('@') + server;
}

bool TKeychainSecretStore::Available() const {
    return StoreRunning(QDBusConnection::sessionBus());
}

void TKeychainSecretStore::ReadPassword(const TAccount& account) {
    auto* job = NewJob<QKeychain::ReadPasswordJob>(account);
    connect(job, &QKeychain::Job::finished, this, [this, account, job] {
        if (job->error() != QKeychain::EntryNotFound) {
            const QString error = MessageFor(*job);
            emit passwordRead(account, error.isEmpty() ? job->textData() : QString(), error);
            return;
        }
        FindLockedPassword(account, this, [this, account](bool locked) {
            emit passwordRead(account, {}, locked ? RefusedError() : NothingStoredError());
        });
    });
    job->start();
}

void TKeychainSecretStore::WritePassword(const TAccount& account, const QString& password) {
    auto* job = NewJob<QKeychain::WritePasswordJob>(account);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this,
            [this, account, job] { emit passwordWritten(account, MessageFor(*job)); });
    job->start();
}

void TKeychainSecretStore::DeletePassword(const TAccount& account) {
    auto* job = NewJob<QKeychain::DeletePasswordJob>(account);
    connect(job, &QKeychain::Job::finished, this, [this, account, job] {
        // A password that was never stored is as gone as a deleted one.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
            emit passwordDeleted(account, MessageFor(*job));
            return;
        }
        FindLockedPassword(account, this, [this, account](bool locked) {
            emit passwordDeleted(account, locked ? RefusedError() : QString());
        });
    });
    job->start();
}
