#include "data/DataU.h"
#include "data/ToDoU.h"
#include "support/TestFiles.h"
#include "util/Error.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A task file as a user's might look after years of use and a hand edit:
// a declaration, comments inside and outside the root, attributes, an
// element the program does not know, non-ASCII text and a two-line note.
const QByteArray kRealFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!-- kept by hand -->\r\n"
    "<ToDoData version=\"2\">\r\n"
    "  <TaskData>\r\n"
    "    <ToDo id=\"x&amp;y\">\r\n"
    "      <Subject>Stra\xC3\x9F" "e &amp; \xCE\xB3\xCE\xB5\xCE\xB9\xCE\xB1 \xE4\xBD\xA0\xE5\xA5\xBD &lt;b&gt;</Subject>\r\n"
    "      <!-- why this matters -->\r\n"
    "      <Description>first line\r\nsecond line</Description>\r\n"
    "      <Extra><Deep a=\"1\">kept</Deep></Extra>\r\n"
    "    </ToDo>\r\n"
    "  </TaskData>\r\n"
    "  <Tabs><ATab><Title>General</Title><Color>1</Color></ATab></Tabs>\r\n"
    "</ToDoData>\r\n"
    "<!-- trailing -->\r\n";

const std::string kRealFileSaved =
    "<ToDoData version=\"2\"><TaskData><ToDo id=\"x&amp;y\">"
    "<Subject>Stra\xC3\x9F" "e &amp; \xCE\xB3\xCE\xB5\xCE\xB9\xCE\xB1 \xE4\xBD\xA0\xE5\xA5\xBD &lt;b&gt;</Subject>"
    "<!-- why this matters --><Description>first line\r\nsecond line</Description>"
    "<Extra><Deep a=\"1\">kept</Deep></Extra></ToDo></TaskData>"
    "<Tabs><ATab><Title>General</Title><Color>1</Color></ATab></Tabs></ToDoData>\r\n";

QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TError& error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(DocumentFile, ARealFileSurvivesALoadAndASave) {
    TTestFolder folder;
    const QString path = folder.Write("Tasks.xml", kRealFile);
    TToDoDocument document;
    document.LoadFromFile(path);
    const TXMLToDoType task = document.ToDoData().TaskData().ToDo(0);
    EXPECT_EQ(task.Subject(), QString::fromUtf8("Stra\xC3\x9F" "e & \xCE\xB3\xCE\xB5\xCE\xB9\xCE\xB1 "
                                                "\xE4\xBD\xA0\xE5\xA5\xBD <b>"));
    EXPECT_EQ(task.Description(), "first line\nsecond line");

    document.SaveToFile(path);
    EXPECT_EQ(folder.Read("Tasks.xml").toStdString(), kRealFileSaved);

    TToDoDocument again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.SaveToText(), kRealFileSaved) << "a saved file reads back unchanged";
    EXPECT_EQ(QDir(folder.Root()).entryList(QDir::Files), QStringList{"Tasks.xml"})
        << "no temporary file is left behind";
}

TEST(DocumentFile, EveryLineBreakIsWrittenAsCrLf) {
    TToDoDocument document;
    document.LoadFromText("<ToDoData><TaskData><ToDo/></TaskData></ToDoData>");
    const TXMLToDoType task = document.ToDoData().TaskData().ToDo(0);
    task.SetDescription(QStringLiteral("a\rb\nc\r\nd\n\ne"));
    EXPECT_EQ(document.SaveToText(), "<ToDoData><TaskData><ToDo><Description>"
                                     "a\r\nb\r\nc\r\nd\r\n\r\ne</Description></ToDo></TaskData></ToDoData>\r\n");
    TToDoDocument reloaded;
    reloaded.LoadFromText(document.SaveToText());
    EXPECT_EQ(reloaded.ToDoData().TaskData().ToDo(0).Description(), "a\nb\nc\nd\n\ne");
}

namespace {

// A task file whose elements are nested `depth` levels below the root.
QByteArray Nested(int depth) {
    return QByteArray("<ToDoData>") + QByteArray("<a>").repeated(depth) +
           QByteArray("</a>").repeated(depth) + "</ToDoData>";
}

// A task file with one subject of `length` bytes.
QByteArray Text(int length) {
    return "<ToDoData><TaskData><ToDo><Subject>" + QByteArray(length, 'x') +
           "</Subject></ToDo></TaskData></ToDoData>";
}

} // namespace

TEST(DocumentFile, FilesAtTheLimitsLoad) {
    TTestFolder folder;
    for (const QByteArray& bytes : {Nested(256), Text(16 << 20)}) {
        TToDoDocument document;
        EXPECT_NO_THROW(document.LoadFromFile(folder.Write("Tasks.xml", bytes)));
    }
}

TEST(DocumentFile, BadFilesFailToLoadWithAMessageAndLeaveTheDocumentAsItWas) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    const QByteArray nested = Nested(100000);
    const QByteArray longText =
        "<ToDoData><TaskData><ToDo><Subject>" + QByteArray(17 << 20, 'x') + "</Subject></ToDo></TaskData></ToDoData>";
    // The parser converts the file into a buffer of its own; the text
    // grows there, to one byte past the limit.
    const QByteArray growsPastTheLimit =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ToDoData><TaskData><ToDo><Subject>" +
        QByteArray(8 << 20, '\xE4') + "x</Subject></ToDo></TaskData></ToDoData>";
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE ToDoData [<!ENTITY a \"aaaaaaaaaa\">"
                              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><ToDoData>&c;</ToDoData>";
    const Case cases[] = {
        {"empty", "", "not well-formed"},
        {"not XML", "just some words", "well-formed"},
        {"truncated", "<ToDoData><TaskData><ToDo><Subject>a</Sub", "well-formed"},
        {"mismatched", "<ToDoData><TaskData></ToDoData></TaskData>", "well-formed"},
        {"binary", QByteArray("\x00\x01\xFF\xFE\x89PNG\r\n\x1A\n\x00\x00", 14), ""},
        {"wrong root", "<Data><Configuration/></Data>", "<Data> instead of <ToDoData>"},
        {"two roots", "<ToDoData/><ToDoData/>", "more than one root"},
        {"entity definitions", laughs, "entities"},
        {"deeply nested", nested, "nested"},
        {"one level too deep", Nested(257), "nested more than 256 levels deep"},
        {"very long text", longText, "longer than"},
        {"a text one byte too long", Text((16 << 20) + 1), "longer than 16 MB"},
        {"a text too long once converted", growsPastTheLimit, "longer than 16 MB"},
        {"a long comment", "<ToDoData><!--" + QByteArray(17 << 20, '<') + "--></ToDoData>",
         "longer than"},
    };
    TTestFolder folder;
    TToDoDocument document;
    document.LoadFromText("<ToDoData><Tabs><ATab><Title>before</Title></ATab></Tabs></ToDoData>");
    for (const Case& c : cases) {
        const QString path = folder.Write("Tasks.xml", c.bytes);
        const QString message = MessageOf([&] { document.LoadFromFile(path); });
        EXPECT_TRUE(message.contains(path)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << c.name << ": " << message.toStdString();
        EXPECT_EQ(document.ToDoData().Tabs().ATab(0).Title(), "before") << c.name;
    }
    const QString missing = MessageOf([&] { document.LoadFromFile(folder.Path("none.xml")); });
    EXPECT_TRUE(missing.contains(folder.Path("none.xml"))) << missing.toStdString();
}

TEST(DocumentFile, ARootOfTheOtherDocumentIsRefused) {
    TDataDocument configuration;
    EXPECT_THROW(configuration.LoadFromText("<ToDoData/>"), TError);
    EXPECT_NO_THROW(configuration.LoadFromText("<Data/>"));
}

TEST(DocumentFile, ASaveThatCannotBeWrittenNamesThePathAndKeepsTheOldFile) {
    TTestFolder folder;
    const QString missingFolder = folder.Path("gone/Tasks.xml");
    TToDoDocument document;
    document.LoadFromText("<ToDoData><TaskData/></ToDoData>");
    const QString message = MessageOf([&] { document.SaveToFile(missingFolder); });
    EXPECT_TRUE(message.contains(missingFolder)) << message.toStdString();
    EXPECT_TRUE(message.contains("No such file or directory")) << message.toStdString();
}

// A folder the user cannot write to. Root may write anywhere, so when the
// tests run as root the save is made by a child process that has dropped
// to an unprivileged user.
TEST(DocumentFile, ASaveIntoAReadOnlyFolderFailsAndLeavesTheOldFileWhole) {
    TTestFolder folder;
    const QByteArray old = "<ToDoData><TaskData><ToDo><Subject>old</Subject></ToDo></TaskData></ToDoData>\r\n";
    const QString path = folder.Write("Tasks.xml", old);
    ASSERT_TRUE(QFile::setPermissions(folder.Root(), QFile::ReadOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                QFile::WriteOther));
    TToDoDocument document;
    document.LoadFromText("<ToDoData><TaskData><ToDo><Subject>new</Subject></ToDo></TaskData></ToDoData>");

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        const QByteArray message = MessageOf([&] { document.SaveToFile(path); }).toUtf8();
        const ssize_t written = write(pipeEnds[1], message.constData(), size_t(message.size()));
        _exit(written == message.size() ? 0 : 3);
    }
    close(pipeEnds[1]);
    QByteArray message;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    QFile::setPermissions(folder.Root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(message.contains(path.toUtf8())) << message.toStdString();
    EXPECT_TRUE(message.contains("ermission denied")) << message.toStdString();
    EXPECT_EQ(folder.Read("Tasks.xml"), old);
    EXPECT_EQ(document.ToDoData().TaskData().ToDo(0).Subject(), "new");
}
