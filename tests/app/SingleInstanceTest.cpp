#include "app/SingleInstance.h"

#include "support/TestFiles.h"
#include "util/Error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int StepPatienceMs = 5000;

// Program starts played by a small helper executable, each with its own
// runtime folder so that tests never meet each other or a real copy.
class SingleInstanceProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& probe : probes_) {
            probe->kill();
            probe->waitForFinished(StepPatienceMs);
        }
    }

    // A program start; the probe lives until the end of the test.
    QProcess& Start(const QString& runtimeFolder) { return Launch(ProbePath(), {}, runtimeFolder); }

    static QString ProbePath() {
        return QCoreApplication::applicationDirPath() +
               QStringLiteral("/tasklume_single_instance_probe");
    }

    // Any process that takes part; it lives until the end of the test.
    QProcess& Launch(const QString& program, const QStringList& arguments,
                     const QString& runtimeFolder) {
        auto& process = probes_.emplace_back(std::make_unique<QProcess>());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, arguments);
        return *process;
    }

    // The next line the probe prints, or "" when none comes in time.
    static QString NextLine(QProcess& probe, int patienceMs = StepPatienceMs) {
        while (!probe.canReadLine())
            if (!probe.waitForReadyRead(patienceMs))
                return {};
        return QString::fromUtf8(probe.readLine()).trimmed();
    }

    static void ExpectEndsWith(QProcess& probe, int exitCode) {
        ASSERT_TRUE(probe.waitForFinished(StepPatienceMs));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), exitCode);
    }

    // A later start that reaches the first copy in `runtimeFolder`.
    void ActivateFirstCopy(const QString& runtimeFolder) {
        QProcess& second = Start(runtimeFolder);
        EXPECT_EQ(NextLine(second), "second");
        EXPECT_EQ(NextLine(second), "delivered");
        ExpectEndsWith(second, 0);
    }

    TTestFolder user_;

private:
    std::vector<std::unique_ptr<QProcess>> probes_;
};

TEST_F(SingleInstanceProcessTest, SecondStartBringsTheFirstForwardAndEnds) {
    QProcess& first = Start(user_.Root());
    ASSERT_EQ(NextLine(first), "first");

    ActivateFirstCopy(user_.Root());

    EXPECT_EQ(NextLine(first), "activated");
    ExpectEndsWith(first, 0);
}

TEST_F(SingleInstanceProcessTest, KilledFirstCopyDoesNotBlockTheNextStart) {
    QProcess& killed = Start(user_.Root());
    ASSERT_EQ(NextLine(killed), "first");
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(StepPatienceMs));
    // What a killed copy leaves behind.
    ASSERT_TRUE(user_.Exists("Tasklume.lock"));
    ASSERT_TRUE(user_.Exists("Tasklume.socket"));

    QProcess& next = Start(user_.Root());
    ASSERT_EQ(NextLine(next), "first");
    ActivateFirstCopy(user_.Root());
    EXPECT_EQ(NextLine(next), "activated");
}

TEST_F(SingleInstanceProcessTest, LockWhoseProcessIdNowBelongsToAnotherProgramIsStale) {
    // A live process that is not the program stands for a reused process id.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(StepPatienceMs));
    user_.Write("Tasklume.lock", QByteArray::number(other.processId()) +
                                     "\ntasklume_single_instance_probe\n" +
                                     QSysInfo::machineHostName().toUtf8() + "\n");

    QProcess& probe = Start(user_.Root());
    EXPECT_EQ(NextLine(probe), "first");
    other.kill();
    other.waitForFinished(StepPatienceMs);
}

TEST_F(SingleInstanceProcessTest, LongRunningFirstCopyKeepsItsLock) {
    QProcess& first = Start(user_.Root());
    ASSERT_EQ(NextLine(first), "first");
    // As if the first copy had been running for a day.
    QFile lock(user_.Path("Tasklume.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                 QFileDevice::FileModificationTime));
    lock.close();

    ActivateFirstCopy(user_.Root());
    EXPECT_EQ(NextLine(first), "activated");
}

TEST_F(SingleInstanceProcessTest, SecondStartWaitsForAFirstCopyThatIsNotListeningYet) {
    // This test plays a first copy that holds the lock but listens late.
    QLockFile lock(user_.Path("Tasklume.lock"));
    ASSERT_TRUE(lock.tryLock(0));
    QProcess& second = Start(user_.Root());
    ASSERT_EQ(NextLine(second), "second");
    // Give its first attempts the time to find nobody listening.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    QLocalServer server;
    ASSERT_TRUE(server.listen(user_.Path("Tasklume.socket")));
    ASSERT_TRUE(server.waitForNewConnection(StepPatienceMs));
    QLocalSocket* request = server.nextPendingConnection();
    while (!request->canReadLine())
        ASSERT_TRUE(request->waitForReadyRead(StepPatienceMs));
    EXPECT_EQ(request->readLine(), "activate\n");

    EXPECT_EQ(NextLine(second), "delivered");
    ExpectEndsWith(second, 0);
}

// What keeps two users' copies apart in the first place: each user's copy
// uses its own runtime folder, so each becomes first there.
TEST_F(SingleInstanceProcessTest, CopiesWithTheirOwnRuntimeFoldersStayApart) {
    const TTestFolder otherUser;
    QProcess& mine = Start(user_.Root());
    QProcess& theirs = Start(otherUser.Root());
    ASSERT_EQ(NextLine(mine), "first");
    ASSERT_EQ(NextLine(theirs), "first");

    ActivateFirstCopy(otherUser.Root());

    EXPECT_EQ(NextLine(theirs), "activated");
    EXPECT_EQ(NextLine(mine, 300), "");
}

// A copy run as another user whose connection reaches our first copy's socket
// anyway. Running as another user needs root and setpriv (util-linux).
class SingleInstanceOtherUserTest : public SingleInstanceProcessTest {
protected:
    // "nobody" on Debian; any user but the one running the tests would do.
    static constexpr uid_t OtherUserId = 65534;
    static constexpr gid_t OtherGroupId = 65534;

    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "running a copy as another user needs root";
        setpriv_ = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv_.isEmpty())
            GTEST_SKIP() << "running a copy as another user needs setpriv (util-linux)";
        if (!OthersCanPassThrough(QFileInfo(QDir::tempPath()).canonicalFilePath()))
            GTEST_SKIP() << "another user cannot reach the temporary folder "
                         << QDir::tempPath().toStdString();
        ASSERT_TRUE(shared_.isValid());
        ASSERT_NO_FATAL_FAILURE(PrepareSharedFolder());
    }

    QString MyFolder() const { return shared_.filePath(QStringLiteral("mine")); }
    QString TheirFolder() const { return shared_.filePath(QStringLiteral("theirs")); }

    // A probe run as the other user, with its own runtime folder.
    QProcess& StartAsOtherUser(const QStringList& probeArguments) {
        const QStringList arguments =
            QStringList{QStringLiteral("--reuid=%1").arg(OtherUserId),
                        QStringLiteral("--regid=%1").arg(OtherGroupId),
                        QStringLiteral("--clear-groups"), OtherUsersProbe()} +
            probeArguments;
        return Launch(setpriv_, arguments, TheirFolder());
    }

    // Puts our first copy's socket into the other user's runtime folder, under
    // the name the program looks for, and lets anyone connect to it. Both
    // runtime folders stay private, as the program requires; only the socket
    // itself is opened, so that the other user's connection really reaches
    // our first copy and only its check of the caller can keep it out.
    void LeadTheOtherUserToMySocket() const {
        const QByteArray socket = QFile::encodeName(MyFolder() + "/Tasklume.socket");
        const QByteArray theirName = QFile::encodeName(TheirFolder() + "/Tasklume.socket");
        ASSERT_EQ(::chmod(socket.constData(), 0666), 0) << std::strerror(errno);
        ASSERT_EQ(::link(socket.constData(), theirName.constData()), 0) << std::strerror(errno);
    }

private:
    // Every folder on the way must let others pass, or the other user cannot
    // even start its probe.
    static bool OthersCanPassThrough(const QString& path) {
        for (QDir folder(path);; folder.cdUp()) {
            struct stat info {};
            if (::stat(QFile::encodeName(folder.path()).constData(), &info) != 0 ||
                (info.st_mode & S_IXOTH) == 0)
                return false;
            if (folder.isRoot())
                return true;
        }
    }

    // One temporary folder that the other user may pass through (but not
    // list) holds both runtime folders, on one file system so that a socket
    // can have a name in each, and a copy of the probe that the other user
    // can run: the build tree may be closed to it.
    void PrepareSharedFolder() const {
        ASSERT_TRUE(QFile::setPermissions(shared_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ExeGroup |
                                                              QFile::ExeOther));
        ASSERT_TRUE(QFile::copy(ProbePath(), OtherUsersProbe()));
        ASSERT_TRUE(QFile::setPermissions(OtherUsersProbe(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
        MakePrivateFolder(MyFolder(), ::getuid(), ::getgid());
        MakePrivateFolder(TheirFolder(), OtherUserId, OtherGroupId);
    }

    QString OtherUsersProbe() const {
        return shared_.filePath(QStringLiteral("tasklume_single_instance_probe"));
    }

    static void MakePrivateFolder(const QString& path, uid_t owner, gid_t group) {
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::mkdir(native.constData(), 0700), 0) << std::strerror(errno);
        ASSERT_EQ(::chmod(native.constData(), 0700), 0) << std::strerror(errno);
        ASSERT_EQ(::chown(native.constData(), owner, group), 0) << std::strerror(errno);
    }

    QString setpriv_;
    QTemporaryDir shared_;
};

TEST_F(SingleInstanceOtherUserTest, ActivationFromAnotherUserIsRefused) {
    QProcess& mine = Start(MyFolder());
    ASSERT_EQ(NextLine(mine), "first");
    ASSERT_NO_FATAL_FAILURE(LeadTheOtherUserToMySocket());

    QProcess& theirs = StartAsOtherUser({QStringLiteral("--send-only")});
    // It could connect and send: nothing in the file system kept it away.
    EXPECT_EQ(NextLine(theirs), "delivered");
    ExpectEndsWith(theirs, 0);

    // Had the first copy followed their request, it would have come forward
    // and ended, and our own later start would become first. Requests are
    // served in the order they come, so ours is served after theirs.
    QProcess& ours = Start(MyFolder());
    ASSERT_EQ(NextLine(ours), "second") << "the first copy followed another user's request";
    EXPECT_EQ(NextLine(ours), "delivered");
    ExpectEndsWith(ours, 0);
    EXPECT_EQ(NextLine(mine), "activated");
    ExpectEndsWith(mine, 0);
}

// The choice of runtime folder, checked in this process.
class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedXdg_ = qgetenv("XDG_RUNTIME_DIR");
        hadXdg_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        TSingleInstance::SetFallbackRuntimeFolder(Fallback());
    }
    void TearDown() override {
        TSingleInstance::SetFallbackRuntimeFolder({});
        if (hadXdg_)
            qputenv("XDG_RUNTIME_DIR", savedXdg_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    QString Fallback() const { return folder_.Path("fallback"); }
    QString MakeFolder(const QString& name, mode_t mode) const {
        const QString path = folder_.Path(name);
        EXPECT_TRUE(QDir().mkdir(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
    static void SetXdg(const QString& path) { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path)); }
    static mode_t ModeOf(const QString& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
        return info.st_mode & 07777;
    }
    void ExpectRefused() const {
        try {
            TSingleInstance::RuntimeFolder();
            ADD_FAILURE() << "the fallback folder was accepted";
        } catch (const TError& error) {
            EXPECT_TRUE(error.message().contains(Fallback())) << error.message().toStdString();
        }
    }

    TTestFolder folder_;

private:
    QByteArray savedXdg_;
    bool hadXdg_ = false;
};

TEST_F(RuntimeFolderTest, PrivateXdgRuntimeFolderIsUsed) {
    const QString xdg = MakeFolder("xdg", 0700);
    SetXdg(xdg);
    EXPECT_EQ(TSingleInstance::RuntimeFolder(), xdg);
    EXPECT_FALSE(QFileInfo::exists(Fallback()));
}

TEST_F(RuntimeFolderTest, UnusableXdgRuntimeFolderFallsBackToAPrivateFolder) {
    struct TCase {
        const char* what;
        std::function<void()> prepare;
    };
    const TCase cases[] = {
        {"not set",
         [] {
             qunsetenv("XDG_RUNTIME_DIR");
         }},
        {"missing",
         [this] {
             SetXdg(folder_.Path("gone"));
         }},
        {"open to others",
         [this] {
             SetXdg(MakeFolder("open", 0755));
         }},
        {"relative",
         [] {
             SetXdg(QStringLiteral("run/user"));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Fallback()).removeRecursively();
        c.prepare();
        EXPECT_EQ(TSingleInstance::RuntimeFolder(), Fallback());
        EXPECT_TRUE(QFileInfo(Fallback()).isDir());
        EXPECT_EQ(ModeOf(Fallback()), 0700u);
    }
}

TEST_F(RuntimeFolderTest, FallbackFolderIsCreatedPrivateEvenUnderAnOpenUmask) {
    qunsetenv("XDG_RUNTIME_DIR");
    const mode_t saved = ::umask(0);
    const QString folder = TSingleInstance::RuntimeFolder();
    ::umask(saved);
    EXPECT_EQ(folder, Fallback());
    EXPECT_EQ(ModeOf(Fallback()), 0700u);
    // A second start finds it in place and takes it.
    EXPECT_EQ(TSingleInstance::RuntimeFolder(), Fallback());
}

TEST_F(RuntimeFolderTest, FallbackFolderThatIsNotPrivateIsRefused) {
    qunsetenv("XDG_RUNTIME_DIR");
    struct TCase {
        const char* what;
        std::function<void()> prepare;
    };
    const TCase cases[] = {
        {"open to others",
         [this] {
             QDir().mkdir(Fallback());
             ::chmod(QFile::encodeName(Fallback()).constData(), 0755);
         }},
        {"a link to a private folder",
         [this] {
             QFile::link(MakeFolder("target", 0700), Fallback());
         }},
        {"a file",
         [this] {
             folder_.Write("fallback", "x");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ExpectRefused();
        QFile::remove(Fallback());
        QDir(Fallback()).removeRecursively();
        QDir(folder_.Path("target")).removeRecursively();
    }
}

TEST_F(RuntimeFolderTest, FoldersOfAnotherUserAreNotTaken) {
    const QString xdg = MakeFolder("xdg", 0700);
    QDir().mkdir(Fallback());
    ::chmod(QFile::encodeName(Fallback()).constData(), 0700);
    const uid_t other = ::getuid() == 0 ? 65534 : 0;
    if (::chown(QFile::encodeName(xdg).constData(), other, other) != 0 ||
        ::chown(QFile::encodeName(Fallback()).constData(), other, other) != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    SetXdg(xdg);
    ExpectRefused();
}

} // namespace
