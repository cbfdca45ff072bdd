/*
 * Exercises the chain from random letters to temporary file names to files created under those
 * names. The creation tests pass their own name source, so they can plant files and links in a
 * test folder and see which names are refused. Failures are expected as TError, whose message is
 * compared in part. After a failure the QFile handed in has to be closed.
 */
#include "util/TempFiles.h"

#include "support/TestFiles.h"
#include "util/Error.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Accepts the codes 64 to 89, which are '@' to 'Y'. An empty text passes too, so the callers check
// the length separately.
bool AllFromTheNameAlphabet(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 64 || c.unicode() > 89)
            return false;
    return true;
}

// Gives the planted names first, then fresh ones in the test's folder.
class TNameSource {
public:
    TNameSource(const TTestFolder& folder, QStringList planted)
        : folder_(folder), planted_(std::move(planted)) {}
    // Planted names count as calls as well, so after three of them the first fresh name is
    // "fresh4".
    QString operator()() {
        ++calls_;
        if (!planted_.isEmpty())
            return planted_.takeFirst();
        return folder_.Path(QStringLiteral("fresh%1").arg(calls_));
    }
    int Calls() const { return calls_; }

private:
    // Held by reference, so the folder must outlive the source.
    const TTestFolder& folder_;
    QStringList planted_;
    int calls_ = 0;
};

// The lambda refers to the caller's source, so its call count stays readable afterwards however
// the function object is passed on.
QString CreateFrom(TNameSource& source, QFile& file) {
    return CreateExclusiveFile([&source] { return source(); }, file);
}

// Runs the action and hands back the message of the TError it raises. Without an error it records
// a failure and returns an empty text, so the calling test carries on with its remaining checks.
// Other exception types pass through.
template <class Action> QString FailureOf(Action action) {
    try {
        action();
    } catch (const TError& error) {
        return error.message();
    }
    ADD_FAILURE() << "no error was raised";
    return {};
}

} // namespace

TEST(RandomLetters, CountsBelowOneGiveAnEmptyText) {
    EXPECT_EQ(RandomLetters(0), QString());
    EXPECT_EQ(RandomLetters(-3), QString());
}

TEST(RandomLetters, DrawsFromTheAtSignThroughCapitalY) {
    // With even odds each of the 26 codes is expected about 400 times in these 10400 letters, so a
    // missing one would hardly be chance.
    const QString letters = RandomLetters(26 * 400);
    ASSERT_EQ(letters.size(), 26 * 400);
    EXPECT_TRUE(AllFromTheNameAlphabet(letters)) << letters.toStdString();
    // All 26 codes turn up in a sample this large; 'Z' never does.
    const QSet<QChar> seen(letters.begin(), letters.end());
    EXPECT_EQ(seen.size(), 26);
    EXPECT_TRUE(seen.contains(QLatin1Char('@')));
    EXPECT_TRUE(seen.contains(QLatin1Char('Y')));
    EXPECT_EQ(RandomLetters(20).size(), 20);
}

TEST(RandomLetters, TwoThreadsCanDrawAtOnce) {
    // The update worker draws names while the user-interface thread does.
    QString fromWorker;
    std::thread worker([&fromWorker] {
        for (int i = 0; i < 2000; ++i)
            fromWorker += RandomLetters(20);
    });
    QString fromMain;
    for (int i = 0; i < 2000; ++i)
        fromMain += RandomLetters(20);
    // The worker appends to fromWorker without a lock, so the text may be read here only after the
    // join.
    worker.join();
    EXPECT_EQ(fromWorker.size(), 40000);
    EXPECT_EQ(fromMain.size(), 40000);
    EXPECT_TRUE(AllFromTheNameAlphabet(fromWorker));
    EXPECT_TRUE(AllFromTheNameAlphabet(fromMain));
    // Equal texts would mean that both threads drew the same sequence.
    EXPECT_NE(fromWorker, fromMain);
}

TEST(TempFileName, ATempFolderThatDoesNotExistIsNotTheRootFolder) {
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/tasklume-test");
    const QString directory = TempDirectory();
    qputenv("TMPDIR", saved);
    // For an unset variable qgetenv gives a null array, and putting that back leaves TMPDIR set
    // but empty. It has to be removed again to restore the state that later tests in this process
    // start from.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    EXPECT_EQ(directory, "/tmp/");
}

TEST(TempFileName, IsTheTempFolderAndTwentyLettersWithoutExtension) {
    SeedRandomGenerator();
    const QString directory = TempDirectory();
    EXPECT_TRUE(directory.endsWith(QLatin1Char('/'))) << directory.toStdString();
    // Canonical paths make the comparison blind to the trailing slash and to links on the way to
    // the folder.
    EXPECT_EQ(QFileInfo(directory).canonicalFilePath(),
              QFileInfo(QDir::tempPath()).canonicalFilePath());

    const QString name = TempFileName();
    ASSERT_TRUE(name.startsWith(directory)) << name.toStdString();
    const QString letters = name.mid(directory.size());
    EXPECT_EQ(letters.size(), 20) << name.toStdString();
    EXPECT_TRUE(AllFromTheNameAlphabet(letters)) << name.toStdString();
    // Asking for a name leaves nothing on disk; creating the file is a separate step.
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_NE(TempFileName(), name);
}

TEST(CreateExclusiveTempFile, MakesANewPrivateFileOpenForWriting) {
    QFile file;
    const QString path = CreateExclusiveTempFile(QStringLiteral(".html"), file);
    // Set up right after the creation, so the file is also removed when an ASSERT below leaves the
    // test early.
    const auto cleanUp = qScopeGuard([&] { QFile::remove(path); });

    EXPECT_TRUE(path.startsWith(TempDirectory())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QLatin1String(".html"))) << path.toStdString();
    // 20 letters and the 5 characters of ".html" follow the folder.
    EXPECT_EQ(path.size(), TempDirectory().size() + 20 + 5) << path.toStdString();
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.openMode() & QIODevice::WriteOnly);

    struct stat status {};
    // lstat does not follow links, so a link at this path would fail the check for a regular file.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The mask keeps the permission bits, and 0600 lets the owner read and write and gives group
    // and others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 0);

    EXPECT_EQ(file.write("<html/>"), 7);
    // Closing flushes QFile's buffer, without which the second QFile could still find the file
    // empty.
    file.close();
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("<html/>"));
}

TEST(CreateExclusiveFile, PassesOverPlantedFilesAndLinksWithoutTouchingThem) {
    const TTestFolder folder;
    const QString victim = folder.Write(QStringLiteral("victim"), "keep me");
    const QString plantedFile = folder.Write(QStringLiteral("planted"), "planted");
    const QString linkToVictim = folder.Path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(victim, linkToVictim));
    // A link to a file that does not exist yet: following it would create
    // the attacker's chosen file.
    const QString dangling = folder.Path(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(folder.Path(QStringLiteral("chosen")), dangling));

    TNameSource source(folder, {linkToVictim, dangling, plantedFile});
    QFile file;
    const QString path = CreateFrom(source, file);

    // Three planted names are refused and the fourth call gives the first free one.
    EXPECT_EQ(source.Calls(), 4);
    EXPECT_EQ(path, folder.Path(QStringLiteral("fresh4")));
    ASSERT_TRUE(file.isOpen());
    file.write("new");
    file.close();
    EXPECT_EQ(folder.Read(QStringLiteral("fresh4")), QByteArray("new"));
    EXPECT_EQ(folder.Read(QStringLiteral("victim")), QByteArray("keep me"));
    EXPECT_EQ(folder.Read(QStringLiteral("planted")), QByteArray("planted"));
    // The dangling link points here, so this file would exist if the link had been followed.
    EXPECT_FALSE(folder.Exists(QStringLiteral("chosen")));
}

TEST(CreateExclusiveFile, GivesUpWhenEveryNameIsTaken) {
    const TTestFolder folder;
    const QString taken = folder.Write(QStringLiteral("taken"), "x");
    int calls = 0;
    QFile file;
    // The source repeats one taken name, so the loop must end by itself with an error. The test
    // asks for more than one attempt but leaves the exact limit open.
    const QString message = FailureOf([&] {
        CreateExclusiveFile(
            [&] {
                ++calls;
                return taken;
            },
            file);
    });
    EXPECT_TRUE(message.contains(taken)) << message.toStdString();
    EXPECT_GT(calls, 1);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(folder.Read(QStringLiteral("taken")), QByteArray("x"));
}

TEST(CreateExclusiveFile, ReportsAFolderThatCannotHoldTheFile) {
    const TTestFolder folder;
    // The parent folder does not exist, so another name could not help, and the error has to carry
    // the system's reason as well as the path. The expected wording is the English text for
    // ENOENT.
    const QString path = folder.Path(QStringLiteral("missing/file.html"));
    QFile file;
    const QString message = FailureOf([&] { CreateExclusiveFile([&] { return path; }, file); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("No such file or directory")))
        << message.toStdString();
    EXPECT_FALSE(file.isOpen());
}
