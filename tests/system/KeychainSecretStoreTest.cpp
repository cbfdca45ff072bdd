/*
 * Runs one table of write, read and delete cases against both the keychain-backed store and the
 * in-memory one, then keychain-only cases for availability, secret-tool, locking and what reaches
 * the disk. The keychain tests share one lazily created TTestKeyring, which redirects the process
 * environment, starts a private bus and then the daemon on it, and records the step that failed
 * for SetUp to check. Stores answer through signals, so Read, Write and Delete connect a receiver,
 * send the request and run the event loop until an answer or a timeout. Keep and the Expect
 * helpers build on these three. The keyring outlives single tests, so account names are derived
 * from the test's name, apart from the README's fixed account.
 */
#include "system/linux/KeychainSecretStore.h"

#include "support/PrivateSessionBus.h"
#include "support/QtPrinters.h"
#include "system/PlatformServices.h"
#include "system/null/NullServices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The desktop's secret store for real: gnome-keyring-daemon on a session
// bus of the tests' own, keeping its keyring in a private folder, so the
// user's keyring is never read or changed. The store that keeps passwords
// in memory only answers the same table of cases.

// A secret as the Secret Service carries it, here in a "plain" session.
struct TPlainSecret {
    QDBusObjectPath session;
    // Unlock leaves this empty, since a plain session encrypts nothing and has no parameters to
    // pass.
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
// Lets a QVariant hold the struct, as QVariant::fromValue in Unlock needs. Marshalling is a
// separate matter, registered there with qDBusRegisterMetaType.
Q_DECLARE_METATYPE(TPlainSecret)

QDBusArgument& operator<<(QDBusArgument& argument, const TPlainSecret& secret) {
    // The order of the fields is the order on the wire and gives the D-Bus signature (oayays), so
    // it must match both the service's secret type and the reading operator below.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// qDBusRegisterMetaType needs both directions, so this operator has to exist although the tests
// here only send a secret.
const QDBusArgument& operator>>(const QDBusArgument& argument, TPlainSecret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

namespace {

using TAccount = TSecretStore::TAccount;

// Milliseconds that one request may take. When they run out the helpers return an empty optional,
// and the caller's ASSERT_TRUE fails.
constexpr int kAnswerWaitMs = 10000;
const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");
const QString kSecretServicePath = QStringLiteral("/org/freedesktop/secrets");
// Lock and Unlock name this collection directly, whereas the readiness check goes through the
// "default" alias.
const QString kLoginKeyring = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QByteArray kKeyringPassword = "keyring password of the test";

QDBusMessage SecretServiceCall(const QString& interface, const QString& method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kSecretServiceName, kSecretServicePath, interface, method);
    // The bus would otherwise start a second daemon of its own, with no
    // keyring unlocked, while ours is still starting.
    call.setAutoStartService(false);
    // Nothing is sent yet: callers append their arguments and choose the connection, which may be
    // the session bus or the short-lived one of DefaultKeyringReady.
    return call;
}

bool Installed(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// gnome-keyring-daemon's Secret Service with an unlocked "login" keyring,
// created afresh in a private home folder. The test process itself talks
// to this bus and this home: libsecret, inside qtkeychain, reads them once.
class TTestKeyring {
public:
    static bool Installed() {
        // The leading :: is needed, because the plain name would find this member, which takes no
        // argument, instead of the free function.
        return ::Installed("gnome-keyring-daemon") && TPrivateSessionBus::Installed();
    }

    TTestKeyring() {
        // The order of the steps matters. The daemon is a child process and inherits the
        // environment as it stands when it starts, so folders and bus address must be set by then.
        // A failure leaves its text in failure_ and the object alive, so that each keychain test
        // reports the same cause.
        ClaimPrivateEnvironment();
        if (!bus_.Start()) {
            failure_ = "the private session bus did not start";
            return;
        }
        // Has to precede the first use of QDBusConnection::sessionBus() in this process, since Qt
        // keeps that connection and would not look at the address again.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().toUtf8());
        // Reading the unlock password from standard input creates the
        // "login" keyring with it when there is none, and makes it the
        // default one: no prompt, no window.
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With --foreground the daemon does not detach, so daemon_ keeps hold of the process that
        // the destructor has to end.
        daemon_.start(QStringLiteral("gnome-keyring-daemon"),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                       QStringLiteral("--components=secrets")});
        if (!daemon_.waitForStarted(5000)) {
            failure_ = "gnome-keyring-daemon did not start";
            return;
        }
        // The password goes in without a line break, because the daemon reads up to the end of its
        // input and would count the break as part of it. Unlock later sends the same bytes.
        // Closing the channel is what marks that end.
        daemon_.write(kKeyringPassword);
        daemon_.closeWriteChannel();
        if (!QTest::qWaitFor([this] { return DefaultKeyringReady(); }, 10000))
            failure_ = "gnome-keyring-daemon offered no default keyring within 10 seconds";
    }

    ~TTestKeyring() {
        // Runs before any member is destroyed, so the daemon is told to end while its bus and
        // folder still exist. One that ignores the polite request for 3 seconds is killed.
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }

    // Locks the login keyring, as a desktop does after a while idle.
    static bool Lock() {
        QDBusMessage lock =
            SecretServiceCall(QStringLiteral("org.freedesktop.Secret.Service"), "Lock");
        // The method takes an array of object paths, hence a list even for one keyring.
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kLoginKeyring)});
        // True means that the daemon answered with a reply and not with a D-Bus error.
        return QDBusConnection::sessionBus().call(lock).type() == QDBusMessage::ReplyMessage;
    }

    // Unlocks it with its password, without a prompt, as logging in does.
    static bool Unlock() {
        // The service ties a session to the connection that opened it, so OpenSession and the
        // unlock call must go through the same one.
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage open =
            SecretServiceCall(QStringLiteral("org.freedesktop.Secret.Service"), "OpenSession");
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage session = bus.call(open);
        // A good answer holds two values, the algorithm's output and the session's path. The size
        // is checked first because at(1) below must not run on a shorter list.
        if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() != 2)
            return false;
        // Must come before the struct is put into a message, or QtDBus would not know how to
        // marshal it. Registering again on a later call does no harm.
        qDBusRegisterMetaType<TPlainSecret>();
        QDBusMessage unlock = SecretServiceCall(
            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
            "UnlockWithMasterPassword");
        unlock << QVariant::fromValue(QDBusObjectPath(kLoginKeyring))
               << QVariant::fromValue(
                      TPlainSecret{session.arguments().at(1).value<QDBusObjectPath>(),
                                   {},
                                   kKeyringPassword,
                                   QStringLiteral("text/plain")});
        return bus.call(unlock).type() == QDBusMessage::ReplyMessage;
    }

    // Empty once the store is ready.
    const QString& Failure() const { return failure_; }
    // Home, data, configuration and run-time folders of the test.
    QString Folder() const { return folder_.path(); }
    // Follows from XDG_DATA_HOME, which ClaimPrivateEnvironment points at "data" in the same
    // folder. The two names have to change together.
    QString KeyringFolder() const { return folder_.filePath(QStringLiteral("data/keyrings")); }

private:
    void ClaimPrivateEnvironment() {
        // Creates the folder before exporting its path, so whoever reads the variable finds the
        // folder in place.
        const auto use = [this](const char* variable, const QString& name, bool runtime = false) {
            const QString path = folder_.filePath(name);
            QDir().mkpath(path);
            // The XDG rules want the run-time folder open to its owner alone (mode 0700), while
            // mkpath creates it with whatever the umask allows.
            if (runtime)
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(variable, QFile::encodeName(path));
        };
        use("HOME", QStringLiteral("home"));
        use("XDG_DATA_HOME", QStringLiteral("data"));
        use("XDG_CONFIG_HOME", QStringLiteral("config"));
        use("XDG_CACHE_HOME", QStringLiteral("cache"));
        // The daemon's control socket: another gnome-keyring-daemon found
        // there would be asked instead of starting one of our own.
        use("XDG_RUNTIME_DIR", QStringLiteral("runtime"), true);
        // qtkeychain picks KWallet in a Plasma session; a prompt must not
        // reach the shared screen.
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                     "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"})
            qunsetenv(variable);
    }

    bool DefaultKeyringReady() const {
        // Each poll opens a named connection of its own and drops it again, so the check does not
        // depend on the process-wide session bus.
        QDBusConnection bus = QDBusConnection::connectToBus(bus_.Address(), "keyring-check");
        QDBusMessage readAlias =
            SecretServiceCall(QStringLiteral("org.freedesktop.Secret.Service"), "ReadAlias");
        readAlias << QStringLiteral("default");
        const QDBusReply<QDBusObjectPath> alias = bus.call(readAlias);
        QDBusConnection::disconnectFromBus("keyring-check");
        // An error reply, as before the daemon has claimed its name, makes the answer invalid. The
        // path "/" is how the service says that the alias points to no keyring. Both count as not
        // ready yet, and the constructor's wait tries again.
        return alias.isValid() && alias.value().path() != QLatin1String("/");
    }

    // Declared first and so destroyed last: the bus and the daemon's QProcess are gone before the
    // folder is removed.
    QTemporaryDir folder_;
    TPrivateSessionBus bus_;
    QProcess daemon_;
    QString failure_;
};

// One keyring for the whole process: libsecret keeps its connection to
// the first bus it reached.
std::unique_ptr<TTestKeyring> sharedKeyring;

// gtest runs TearDown after the last test but before static objects are destroyed, so the daemon
// is not left to end during process exit.
class TKeyringEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { sharedKeyring.reset(); }
};
// gtest owns and deletes the object. The variable is there only so that the registration runs
// during static initialisation, ahead of the tests.
[[maybe_unused]] const auto* const keyringEnvironment =
    ::testing::AddGlobalTestEnvironment(new TKeyringEnvironment);

TTestKeyring& Keyring() {
    // Created on first use, so a run without keychain tests starts no daemon. A keyring that
    // failed to start is kept too, and the start is not tried again for each test.
    if (!sharedKeyring)
        sharedKeyring = std::make_unique<TTestKeyring>();
    return *sharedKeyring;
}

// One shape for all three signals. Write and Delete leave the password empty, as their signals
// carry none.
struct TAnswer {
    // The account named by the signal, not the one asked for, so that callers can compare the two.
    TAccount account;
    QString password;
    QString error;
};

void WaitFor(const std::optional<TAnswer>& answer) {
    // A missing answer shows as such in the caller's checks.
    [[maybe_unused]] const bool answered =
        QTest::qWaitFor([&] { return answer.has_value(); }, kAnswerWaitMs);
}

std::optional<TAnswer> Read(TSecretStore& store, const TAccount& account) {
    std::optional<TAnswer> answer;
    // Declared after the answer and so destroyed before it, which ends the connection. A signal
    // that comes after the timeout therefore cannot write into a variable that no longer exists.
    QObject receiver;
    QObject::connect(&store, &TSecretStore::passwordRead, &receiver,
                     [&](const TAccount& asked, const QString& password, const QString& error) {
                         answer = TAnswer{asked, password, error};
                     });
    // Asked only once the slot is connected, so an answer given from within the call is caught as
    // well, and WaitFor then returns at once.
    store.ReadPassword(account);
    WaitFor(answer);
    return answer;
}

std::optional<TAnswer> Write(TSecretStore& store, const TAccount& account,
                             const QString& password) {
    std::optional<TAnswer> answer;
    QObject receiver;
    QObject::connect(&store, &TSecretStore::passwordWritten, &receiver,
                     [&](const TAccount& asked, const QString& error) {
                         answer = TAnswer{asked, {}, error};
                     });
    store.WritePassword(account, password);
    WaitFor(answer);
    return answer;
}

std::optional<TAnswer> Delete(TSecretStore& store, const TAccount& account) {
    std::optional<TAnswer> answer;
    QObject receiver;
    QObject::connect(&store, &TSecretStore::passwordDeleted, &receiver,
                     [&](const TAccount& asked, const QString& error) {
                         answer = TAnswer{asked, {}, error};
                     });
    store.DeletePassword(account);
    WaitFor(answer);
    return answer;
}

// Writes, and fails the test unless the store took the password.
void Keep(TSecretStore& store, const TAccount& account, const QString& password) {
    const auto written = Write(store, account, password);
    // Must be fatal, because the next line dereferences the optional. A fatal check leaves only
    // this helper: the calling test goes on with the failure recorded.
    ASSERT_TRUE(written) << "no answer to the write";
    EXPECT_EQ(written->account, account);
    ASSERT_EQ(written->error, "");
}

void ExpectPassword(TSecretStore& store, const TAccount& account, const QString& expected) {
    const auto read = Read(store, account);
    // Names the account in the messages, since AccountsKeepTheirOwnPasswords checks several in one
    // loop.
    const std::string which =
        (account.user + QStringLiteral(" at ") + account.server).toStdString();
    ASSERT_TRUE(read) << "no answer to the read of " << which;
    EXPECT_EQ(read->account, account);
    EXPECT_EQ(read->error, "") << which;
    EXPECT_EQ(read->password, expected) << which;
}

void ExpectNothingStored(TSecretStore& store, const TAccount& account) {
    const auto read = Read(store, account);
    ASSERT_TRUE(read) << "no answer to the read";
    EXPECT_EQ(read->account, account);
    EXPECT_EQ(read->password, "");
    // Nothing stored is reported as an error with this exact text, the same from both kinds of
    // store. That sets it apart from a store that refused access.
    EXPECT_EQ(read->error, "No password is stored for this account.");
}

// Each test its own accounts, so that the keyring's earlier entries never
// answer for them.
QString UniqueServer(const char* prefix) {
    // Parameterised tests are named "<case>/<parameter>".
    const QString test =
        QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("https://%1%2.example.org/dav/").arg(QString::fromLatin1(prefix), test);
}

enum class StoreKind { Keychain, Session };

// These become part of the test names, where gtest allows only letters, digits and underscores.
// The readable wording is left to PrintTo.
std::string KindName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Keychain ? "Keychain" : "Session";
}

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StoreKind.
void PrintTo(StoreKind kind, std::ostream* out) {
    *out << (kind == StoreKind::Keychain ? "the desktop's store" : "memory only");
}

class SecretStores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // Returns before the keyring is touched, so the in-memory cases run on machines without
        // the daemon.
        if (GetParam() == StoreKind::Session) {
            store_ = std::make_unique<TSessionSecretStore>();
            return;
        }
        if (!TTestKeyring::Installed())
            GTEST_SKIP() << "needs gnome-keyring-daemon and dbus-daemon";
        ASSERT_EQ(Keyring().Failure(), "");
        store_ = std::make_unique<TKeychainSecretStore>();
    }

    // For test bodies only. When SetUp skips or fails, store_ is still null, but gtest then does
    // not run the body.
    TSecretStore& Store() { return *store_; }

private:
    std::unique_ptr<TSecretStore> store_;
};

TEST_P(SecretStores, APasswordWrittenIsReadBackAsWritten) {
    const TAccount account{UniqueServer("a"), QStringLiteral("alice")};
    const QString passwords[] = {
        QStringLiteral("first"),
        // A second write replaces the first rather than adding to it.
        QStringLiteral("second"),
        QStringLiteral("Grüße, 東京 & \"quotes\" \\ %40 @ 'and' spaces "),
    };
    for (const QString& password : passwords) {
        Keep(Store(), account, password);
        ExpectPassword(Store(), account, password);
    }
}

TEST_P(SecretStores, AnAccountNeverStoredReadsAsNothingStored) {
    ExpectNothingStored(Store(), {UniqueServer("a"), QStringLiteral("nobody")});
}

TEST_P(SecretStores, AccountsKeepTheirOwnPasswords) {
    const QString server = UniqueServer("a");
    const QString otherServer = UniqueServer("b");
    // The pairs that a plain "user@server" would join into one key.
    const struct {
        // Joined plainly, user "a@b" at "c…" and user "a" at "b@c…" both become "a@b@c…". If "@"
        // were escaped as "%40" but "%" left alone, "b@c…" and "b%40c…" would clash in turn. The
        // last three rows cover both cases.
        TAccount account;
        QString password;
    } accounts[] = {
        {{server, QStringLiteral("alice")}, QStringLiteral("alice's")},
        {{server, QStringLiteral("bob")}, QStringLiteral("bob's")},
        {{otherServer, QStringLiteral("alice")}, QStringLiteral("alice's elsewhere")},
        {{QStringLiteral("c") + server, QStringLiteral("a@b")}, QStringLiteral("a@b at c")},
        {{QStringLiteral("b@c") + server, QStringLiteral("a")}, QStringLiteral("a at b@c")},
        {{QStringLiteral("b%40c") + server, QStringLiteral("a")}, QStringLiteral("a at b%40c")},
    };
    // All are written before the first is read, so a later account that overwrites an earlier one
    // shows up.
    for (const auto& [account, password] : accounts)
        Keep(Store(), account, password);
    for (const auto& [account, password] : accounts)
        ExpectPassword(Store(), account, password);
}

TEST_P(SecretStores, ADeletedPasswordIsGoneAndTheOthersStay) {
    const TAccount deleted{UniqueServer("a"), QStringLiteral("alice")};
    // The same server as above, so the two accounts differ in the user alone and a delete that
    // matched only the server would take both.
    const TAccount kept{UniqueServer("a"), QStringLiteral("bob")};
    Keep(Store(), deleted, QStringLiteral("to go"));
    Keep(Store(), kept, QStringLiteral("to stay"));

    const auto answer = Delete(Store(), deleted);
    ASSERT_TRUE(answer) << "no answer to the delete";
    EXPECT_EQ(answer->account, deleted);
    EXPECT_EQ(answer->error, "");

    ExpectNothingStored(Store(), deleted);
    ExpectPassword(Store(), kept, QStringLiteral("to stay"));
}

// The empty first argument leaves out the prefix, so the names read "SecretStores.<case>/Keychain"
// and "SecretStores.<case>/Session".
INSTANTIATE_TEST_SUITE_P(, SecretStores, ::testing::Values(StoreKind::Keychain, StoreKind::Session),
                         KindName);

class KeychainSecretStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TTestKeyring::Installed())
            GTEST_SKIP() << "needs gnome-keyring-daemon and dbus-daemon";
        ASSERT_EQ(Keyring().Failure(), "");
    }

    // secret-tool with the given arguments and standard input; its output.
    static QString SecretTool(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), arguments);
        // EXPECT and not ASSERT, since a fatal check needs a function that returns void.
        EXPECT_TRUE(tool.waitForStarted(5000));
        tool.write(input);
        // Marks the end of the input: "store" takes the password from there and would otherwise go
        // on waiting.
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    TKeychainSecretStore store_;
};

TEST_F(KeychainSecretStore, AvailableWhileASecretServiceRunsOnTheBus) {
    EXPECT_TRUE(store_.Available());

    // A bus with no secret service on it. StoreRunning takes the connection as an argument, so it
    // can be asked about this one while the process stays on the keyring's bus.
    TPrivateSessionBus emptyBus;
    ASSERT_TRUE(emptyBus.Start());
    QDBusConnection bus = QDBusConnection::connectToBus(emptyBus.Address(), "empty");
    EXPECT_FALSE(TKeychainSecretStore::StoreRunning(bus))
        << "a store the bus could only start on demand does not count";
    QDBusConnection::disconnectFromBus("empty");
}

TEST_F(KeychainSecretStore, TheProgramKeepsPasswordsInTheStoreRunningAtStart) {
    const auto services = TPlatformServices::ForPlatform(QStringLiteral("offscreen"));
    // The cast gives null for any other kind of store, so this checks which one the platform
    // chose.
    ASSERT_NE(dynamic_cast<TKeychainSecretStore*>(&services->Secrets()), nullptr);
    EXPECT_TRUE(services->Secrets().Available());
    const TAccount account{UniqueServer("a"), QStringLiteral("alice")};
    Keep(services->Secrets(), account, QStringLiteral("through the platform"));
    // Read through a different store object, which shows that the password went to the shared
    // keyring and not just into the first object's memory.
    ExpectPassword(store_, account, QStringLiteral("through the platform"));
}

// README's commands for a machine without a desktop, as written there: the
// attributes, and the user attribute spelt out by hand from an address
// that holds "%" and "@".
const QString kReadmeUser = QStringLiteral("alice@example.org");
const QString kReadmeServer = QStringLiteral("https://dav.example.org/~alice%40home@x/");
// The user is taken as it is, then "@", then the server with "%" written as "%25" and "@" as
// "%40": "~alice%40home@x" becomes "~alice%2540home%40x". The escaped server holds no "@", so the
// last one in the attribute is the separator.
const QString kReadmeUserAttribute =
    QStringLiteral("alice@example.org@https://dav.example.org/~alice%2540home%40x/");

QStringList ReadmeCommand(const QString& command) {
    // Only "store" takes a label; "clear" and "lookup" get the attributes alone. These have to
    // equal the ones TKeychainSecretStore files a password under, or neither side would find the
    // other's entries.
    QStringList arguments{command};
    if (command == QLatin1String("store"))
        arguments << QStringLiteral("--label=Tasklume");
    return arguments << QStringLiteral("server") << QStringLiteral("Tasklume")
                     << QStringLiteral("type") << QStringLiteral("plaintext")
                     << QStringLiteral("user") << kReadmeUserAttribute;
}

TEST_F(KeychainSecretStore, APasswordStoredAndClearedWithSecretToolIsSeenByTheProgram) {
    if (!Installed("secret-tool"))
        GTEST_SKIP() << "needs secret-tool (libsecret-tools)";
    // Both README tests use this one account in the shared keyring. Each writes before it looks,
    // so an entry left by the other is replaced first.
    const TAccount account{kReadmeServer, kReadmeUser};
    SecretTool(ReadmeCommand(QStringLiteral("store")), "from the shell");
    ExpectPassword(store_, account, QStringLiteral("from the shell"));

    SecretTool(ReadmeCommand(QStringLiteral("clear")));
    ExpectNothingStored(store_, account);
}

TEST_F(KeychainSecretStore, APasswordWrittenByTheProgramIsFoundBySecretTool) {
    if (!Installed("secret-tool"))
        GTEST_SKIP() << "needs secret-tool (libsecret-tools)";
    Keep(store_, {kReadmeServer, kReadmeUser}, QStringLiteral("from the program"));
    // An exact comparison works because secret-tool adds a line break only when it prints to a
    // terminal.
    EXPECT_EQ(SecretTool(ReadmeCommand(QStringLiteral("lookup"))), "from the program");
}

// Here no window can ask for the keyring's password, so the store's
// request to unlock fails at once, as when the user cancels it.
TEST_F(KeychainSecretStore, ALockedKeyringIsReportedAsSuchAndKeepsItsPassword) {
    const TAccount account{UniqueServer("a"), QStringLiteral("alice")};
    Keep(store_, account, QStringLiteral("kept while locked"));
    // The lock holds for the whole process's keyring, so the test has to unlock it again for the
    // tests that follow.
    ASSERT_TRUE(TTestKeyring::Lock());

    const QString refused =
        QStringLiteral("The secret store refused access: unlock it and try again.");
    const auto read = Read(store_, account);
    ASSERT_TRUE(read) << "no answer to the read";
    EXPECT_EQ(read->error, refused) << "not \"nothing stored\", which would ask for it again";
    EXPECT_EQ(read->password, "");
    // A different password on purpose: the read after unlocking tells whether the refused write
    // left the first one alone.
    const auto written = Write(store_, account, QStringLiteral("another"));
    ASSERT_TRUE(written) << "no answer to the write";
    EXPECT_EQ(written->error, refused);
    const auto deleted = Delete(store_, account);
    ASSERT_TRUE(deleted) << "no answer to the delete";
    EXPECT_EQ(deleted->error, refused) << "the password is still there";

    ASSERT_TRUE(TTestKeyring::Unlock());
    ExpectPassword(store_, account, QStringLiteral("kept while locked"));
}

TEST_F(KeychainSecretStore, ThePasswordIsInNoFileOfTheTestsFolders) {
    const QByteArray password = "never-in-a-file-7Qx2";
    Keep(store_, {UniqueServer("a"), QStringLiteral("alice")}, QString::fromLatin1(password));

    // Without this check the search below would also pass if the keyring were kept somewhere else.
    ASSERT_TRUE(QFile::exists(Keyring().KeyringFolder() + QStringLiteral("/login.keyring")))
        << "the keyring is kept in the test's folder";
    int files = 0;
    // Hidden and System bring in dot files and special files such as sockets, which a plain
    // listing leaves out.
    QDirIterator all(Keyring().Folder(), QDir::Files | QDir::Hidden | QDir::System,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        QFile file(all.next());
        // A socket in the run-time folder cannot be opened as a file. It is passed over and not
        // counted.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++files;
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains(password)) << file.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(password.toBase64())) << file.fileName().toStdString();
    }
    // Makes sure that the loop did read something, as an empty search would find no password
    // either.
    EXPECT_GT(files, 0);
}

} // namespace
