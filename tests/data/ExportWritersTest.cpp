/*
 * Checks the CSV and HTML exports of a task document byte for byte, from the text of single fields
 * up to the files on disk. The fixture holds a document with three tabs; tests add tasks to it,
 * write it into a memory buffer with Csv() or Html(), and compare with literal bytes or with what
 * ParseCsv reads back. The file tests use those buffers as the expected content, so they need only
 * check naming, replacing, failure and clean-up. Broken tasks are made by putting text into a
 * number field, which makes the export throw while it reads them.
 */
#include "data/ExportWriters.h"

#include "data/ToDoU.h"
#include "support/TestFiles.h"
#include "util/Error.h"
#include "util/TempFiles.h"
#include "util/Windows1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct TTask {
    QString subject = {};
    int tab = 0;
    int priority = 1;
    QString category = {};
    int dueDate = 0;
    bool useDueDate = false;
    bool completed = false;
};

// Turns expected text into Windows-1252, the encoding of the exports, so that it can be joined to
// literal bytes. It is needed for dates, whose text depends on the locale and may hold characters
// outside ASCII.
QByteArray Bytes(const QString& text) {
    std::string bytes;
    Windows1252::AppendEncoded(bytes, text.toStdString());
    return QByteArray::fromStdString(bytes);
}

// Gives an empty string when the action throws nothing, so a test that looks for part of a message
// also fails when no error came. Exceptions other than TError pass through to the test framework.
QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TError& error) {
        return error.message();
    }
    return {};
}

// True when every line break is CR LF and the text ends with one.
bool EveryLineEndsInCrLf(const QByteArray& bytes) {
    if (!bytes.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Both directions are checked: a CR needs an LF after it, and below an LF needs a CR
        // before it. The index tests come first so that neither look goes outside the array.
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

// Reads a CSV file the way a spreadsheet does (RFC 4180): quoted fields may
// hold separators, doubled quotes and line breaks.
QList<QStringList> ParseCsv(const QByteArray& bytes) {
    const QString text = Windows1252::Decode(bytes);
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // At the end of the text the look-ahead is a null character, which matches neither a quote
        // nor a line feed.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (inQuotes) {
            // Inside quotes a doubled quote stands for one, and the second is skipped so that it
            // does not close the field. This test must come before the one for a single quote. The
            // bytes "Say ""hello""" read as Say "hello".
            if (c == u'"' && next == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            inQuotes = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && next == u'\n') {
            // The last field of a record has no separator after it, so the line break has to store
            // both the field and the record.
            records << (fields << field);
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // An EXPECT rather than an ASSERT, because ASSERT returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(fields.isEmpty() && field.isEmpty() && !inQuotes)
        << "the file ends inside a record";
    return records;
}

// A task document with three tabs, one of whose titles holds the CSV
// separator.
class Export : public ::testing::Test {
protected:
    Export() {
        tasks.LoadFromText("<ToDoData><TaskData/><Categories/><Tabs>"
                           "<ATab><Title>General</Title><Color>0</Color></ATab>"
                           "<ATab><Title>Work; office</Title><Color>0</Color></ATab>"
                           "<ATab><Title>Home</Title><Color>0</Color></ATab>"
                           "</Tabs></ToDoData>");
    }

    // Fills in a description and an attachment as well, though neither has a column in the
    // exports. The description holds a line break, a separator and quotes, so if it leaked into
    // the output the exact comparisons would fail.
    TXMLToDoType Add(const TTask& values) {
        const TXMLToDoType task = tasks.ToDoData().TaskData().Add();
        task.SetSubject(values.subject);
        task.SetTab(values.tab);
        task.SetUseDueDate(values.useDueDate);
        task.SetDueDate(values.dueDate);
        task.SetPriority(values.priority);
        task.SetCategory(values.category);
        task.SetDescription(QStringLiteral("first line\r\nsecond; \"line\""));
        task.SetAttachment(QStringLiteral("/home/anna/notes.txt"));
        task.SetCompleted(values.completed);
        return task;
    }

    QByteArray Csv() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteCsvExport(buffer, tasks);
        return buffer.data();
    }
    QByteArray Html() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteHtmlExport(buffer, tasks);
        return buffer.data();
    }
    // The split drops the line feed, so it is put back. Other tests use this line as a given and
    // compare the rows after it; its own text is pinned down in one test below.
    QByteArray HtmlHeadLine() { return Html().split('\n').first() + '\n'; }

    TToDoDocument tasks;
    TTestFolder folder;
};

const QByteArray kCsvHeader = "Tab;Subject;Category;Priority;DueDate\r\n";
const QByteArray kHtmlLastLine = "</table></font></body></html>\r\n";

} // namespace

TEST_F(Export, WithoutTasksGivesTheFramingLinesAlone) {
    EXPECT_EQ(Csv(), kCsvHeader);
    EXPECT_EQ(Html(), HtmlHeadLine() + kHtmlLastLine);
}

TEST_F(Export, HtmlHeadLineIsTheTableHeaderOnOneLine) {
    // The tabs between the pieces are part of the expected bytes, while no line break stands
    // between them: the first CR LF of the file comes after the closing tr.
    const QByteArray pieces[] = {
        "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\"><meta "
        "http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"><title>Subject</"
        "title></head><body><font face=\"Arial\"><table border=\"1\" width=\"100%\" "
        "id=\"table1\" bordercolor=\"#9999FF\" cellspacing=\"0\">",
        "\t",
        "<tr>",
        "\t\t",
        "<td bgcolor=\"#9999FF\"><b>Subject</b></td>",
        "\t\t",
        "<td bgcolor=\"#9999FF\"><b>Category</b></td>",
        "\t\t",
        "<td bgcolor=\"#9999FF\"><b>Priority</b></td><td bgcolor=\"#9999FF\"><b>Due Date</b></td>",
        "\t",
        "</tr>",
    };
    QByteArray expected;
    for (const QByteArray& piece : pieces)
        expected += piece;
    // Guards the literal above: a character lost while editing the pieces stops the test here,
    // before the export is blamed for it.
    ASSERT_EQ(expected.size(), 457);
    EXPECT_EQ(HtmlHeadLine(), expected + "\r\n");
}

// The tasks go in on tabs 0, 2 and 1 and must come out in that order, so rows follow the document
// and are not grouped by tab. The completed task is exported like the others.
TEST_F(Export, EveryTaskOfEveryTabInDocumentOrder) {
    Add({.subject = "Call Dr. Hoffmann",
         .tab = 0,
         .priority = 2,
         .category = "Business",
         .dueDate = 45000,
         .useDueDate = true});
    Add({.subject = "Buy milk", .tab = 2, .priority = 0, .completed = true});
    // The date is written even when the task does not use it.
    Add({.subject = "Renew passport",
         .tab = 1,
         .priority = 1,
         .category = "Personal",
         .dueDate = 45001,
         .useDueDate = false});
    // Taken from DueDateText in the default locale, so the test holds on machines with other date
    // formats. The format itself is tested separately with named locales.
    const QByteArray date0 = Bytes(DueDateText(45000));
    const QByteArray date1 = Bytes(DueDateText(45001));

    // The CSV pads a tab title with two spaces on either side. The third title holds a semicolon,
    // so its field is quoted, with the padding inside the quotes. A due date of 0 is written as
    // Never.
    EXPECT_EQ(Csv(), kCsvHeader + "  General  ;Call Dr. Hoffmann;Business;2;" + date0 + "\r\n" +
                         "  Home  ;Buy milk;;0;Never\r\n" +
                         "\"  Work; office  \";Renew passport;Personal;1;" + date1 + "\r\n");

    EXPECT_EQ(Html(), HtmlHeadLine() + "<tr><td>Call Dr. Hoffmann</td>\r\n<td>Business</td>\r\n" +
                          "<td>2</td>\r\n<td>" + date0 + "</td></tr>\r\n" +
                          "<tr><td>Buy milk</td>\r\n<td></td>\r\n<td>0</td>\r\n" +
                          "<td>Never</td></tr>\r\n" +
                          "<tr><td>Renew passport</td>\r\n<td>Personal</td>\r\n<td>1</td>\r\n" +
                          "<td>" + date1 + "</td></tr>\r\n" + kHtmlLastLine);
}

TEST_F(Export, CsvFieldsKeepTheirTextAndEveryLineItsFiveFields) {
    struct TCase {
        const char* subject;
        const char* read; // what a spreadsheet reads back
    };
    // A bare line feed comes back as CR LF, and a character that Windows-1252 lacks becomes one
    // question mark. The emoji takes four bytes in UTF-8 and two units in a QString, yet must give
    // a single mark.
    const TCase cases[] = {
        {"Plain subject", "Plain subject"},
        {"Milk; bread; eggs", "Milk; bread; eggs"},
        {"Say \"hello\"", "Say \"hello\""},
        {"\"", "\""},
        {"two\r\nlines", "two\r\nlines"},
        {"bare\nbreak", "bare\r\nbreak"},
        {"<script>alert(1)</script>", "<script>alert(1)</script>"},
        {"Grüße, 5 € (Müller & Söhne)", "Grüße, 5 € (Müller & Söhne)"},
        {"Τηλεφώνημα στον λογιστή", "?????????? ???? ???????"},
        {"準備下週的會議資料", "?????????"},
        {"Party \xF0\x9F\x8E\x89; \"now\"", "Party ?; \"now\""},
        {"", ""},
    };
    for (const TCase& c : cases)
        Add({.subject = QString::fromUtf8(c.subject), .category = "R;D"});

    const QByteArray csv = Csv();
    EXPECT_TRUE(EveryLineEndsInCrLf(csv));
    const QList<QStringList> records = ParseCsv(csv);
    // One record more than there are cases, for the header. A line break left outside quotes would
    // raise this number, so the test stops before it indexes wrong records.
    ASSERT_EQ(records.size(), qsizetype(std::size(cases)) + 1);
    const QList<QByteArray> lines = csv.split('\n');
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QStringList& record = records[qsizetype(i) + 1];
        SCOPED_TRACE(cases[i].subject);
        ASSERT_EQ(record.size(), 5);
        EXPECT_EQ(record[1], QString::fromUtf8(cases[i].read));
        EXPECT_EQ(record[2], "R;D");
        EXPECT_EQ(record[4], "Never");
    }
    EXPECT_EQ(records.first(), QStringList({"Tab", "Subject", "Category", "Priority", "DueDate"}));
    // Byte checks on the lines that hold no line break of their own.
    EXPECT_EQ(lines[1], "  General  ;Plain subject;\"R;D\";1;Never\r");
    EXPECT_EQ(lines[3], "  General  ;\"Say \"\"hello\"\"\";\"R;D\";1;Never\r");
    // A subject of one quote is written as four: the outer pair and the doubled quote between
    // them.
    EXPECT_EQ(lines[4], "  General  ;\"\"\"\";\"R;D\";1;Never\r");
    EXPECT_EQ(lines[9], "  General  ;<script>alert(1)</script>;\"R;D\";1;Never\r");
    // The literal is broken after \xDF because the letter e that follows is a hex digit and would
    // be read as part of the escape.
    EXPECT_EQ(lines[10], QByteArray("  General  ;Gr\xFC\xDF"
                                    "e, 5 \x80 (M\xFCller & S\xF6hne);"
                                    "\"R;D\";1;Never\r"));
    EXPECT_EQ(lines[13], "  General  ;\"Party ?; \"\"now\"\"\";\"R;D\";1;Never\r");
}

TEST_F(Export, HtmlFieldTextsAreNeverTakenAsMarkupAndLoseNoCharacter) {
    struct TCase {
        const char* text;
        const char* written;
    };
    // Markup characters become entities, also in text that already looks escaped, so &amp; turns
    // into &amp;amp;. The apostrophe stays. Characters outside Windows-1252 become decimal
    // references to the whole code point: the emoji gives one number, 127881, not one for each
    // half of its surrogate pair. The three kinds of line break come out as CR LF.
    const TCase cases[] = {
        {"<script>alert(\"x\")</script>", "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
        {"</td></tr></table><b>bold", "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;b&gt;bold"},
        {"R&D's &amp;", "R&amp;D's &amp;amp;"},
        {"Grüße, 5 €", "Gr\xFC\xDF"
                       "e, 5 \x80"},
        {"γεια σου", "&#947;&#949;&#953;&#945; &#963;&#959;&#965;"},
        {"會議", "&#26371;&#35696;"},
        {"Party \xF0\x9F\x8E\x89", "Party &#127881;"},
        {"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
    };
    for (const TCase& c : cases)
        Add({.subject = QString::fromUtf8(c.text), .category = QString::fromUtf8(c.text)});

    const QByteArray html = Html();
    EXPECT_TRUE(EveryLineEndsInCrLf(html));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray written(c.written);
        // Subject and category hold the same text, so one search covers the escaping of both
        // cells.
        EXPECT_TRUE(html.contains("<tr><td>" + written + "</td>\r\n<td>" + written + "</td>\r\n"));
    }
}

TEST_F(Export, TaskOnNoExistingTabKeepsItsLineWithAnEmptyTabField) {
    // The tabs are numbered 0 to 2, so -1 and 3 are the nearest numbers outside on either side.
    // Their field is left empty, without the padding that a title gets.
    Add({.subject = "Before the first tab", .tab = -1});
    Add({.subject = "After the last tab", .tab = 3});
    EXPECT_EQ(Csv(), kCsvHeader + ";Before the first tab;;1;Never\r\n" +
                         ";After the last tab;;1;Never\r\n");
    // Counts task rows alone: in the header a tab stands between the tr and its first td.
    EXPECT_EQ(Html().count("<tr><td>"), 2);
}

TEST_F(Export, TaskOfAnyShapeIsReadAsTheBindingReadsIt) {
    // Fields in another order, a repeated field (the first counts), a
    // missing category and an element the program does not know.
    tasks.LoadFromText("<ToDoData><TaskData><ToDo><Priority>2</Priority><Extra/>"
                       "<Subject>First</Subject><Subject>Second</Subject>"
                       "<DueDate>0</DueDate><Tab>1</Tab></ToDo></TaskData>"
                       "<Tabs><ATab><Title>General</Title></ATab><ATab><Title>Work</Title>"
                       "</ATab></Tabs></ToDoData>");
    EXPECT_EQ(Csv(), kCsvHeader + "  Work  ;First;;2;Never\r\n");

    // The comment splits the subject into two pieces of text. The export must stop and name the
    // element rather than write half of the subject.
    tasks.LoadFromText("<ToDoData><TaskData><ToDo><Subject>a<!-- note -->b</Subject><Tab>0</Tab>"
                       "<DueDate>0</DueDate><Priority>2</Priority><Category/></ToDo></TaskData>"
                       "<Tabs/></ToDoData>");
    EXPECT_TRUE(MessageOf([&] { Html(); }).contains("ToDo/Subject"));
}

TEST_F(Export, LeavesTheDocumentAsItWas) {
    // Covers two tempting places for a repair in passing: a date that is set but not used, and a
    // tab number that does not exist. Writing must leave both as they are.
    Add({.subject = "Call Dr. Hoffmann", .category = "Business", .dueDate = 45000});
    Add({.subject = "Lost", .tab = 7});
    const std::string before = tasks.SaveToText();
    Csv();
    Html();
    EXPECT_EQ(tasks.SaveToText(), before);
}

TEST(DueDateText, NeverOrTheLocalesShortDateWithTheLongTimeWhenNotMidnight) {
    struct TCase {
        double value;
        const char* locale;
        const char* text;
    };
    // The time is added as soon as the fraction is not zero: one second, 1/86400 of a day, already
    // shows as 00:00:01. As 0 means Never, the zero day itself has no date text, while its
    // neighbours 1 and -1 are ordinary dates.
    const TCase cases[] = {
        {0, "de_DE", "Never"},
        {0, "ja_JP", "Never"},
        {45000, "de_DE", "15.03.23"},
        {45000, "en_GB", "15/03/2023"},
        {45000, "en_US", "3/15/23"},
        {45000.5, "de_DE", "15.03.23 12:00:00"},
        {45000.75, "en_US", "3/15/23 6:00:00 PM"},
        {45000 + 1.0 / 86400, "de_DE", "15.03.23 00:00:01"},
        {45000.5, "ja_JP", "2023/03/15 12時00分00秒"},
        {1, "en_GB", "31/12/1899"},
        {-1, "en_GB", "29/12/1899"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DueDateText(c.value, QLocale(QLatin1String(c.locale))), QString::fromUtf8(c.text))
            << c.value << " in " << c.locale;
}

TEST_F(Export, FileTypeFollowsTheExtensionAlone) {
    struct TCase {
        const char* name;
        bool html;
    };
    // What counts is the text after the last dot of the file name, in any case of letters. So
    // "list.html." has an empty extension, and the dot in "folder.html/list" belongs to the
    // folder.
    const TCase cases[] = {
        {"list.html", true},
        {"list.HTML", true},
        {"List.HtMl", true},
        {"list.csv.html", true},
        {".html", true},
        {"list.htm", false},
        {"list.txt", false},
        {"list", false},
        {"list.html.csv", false},
        {"list.html.", false},
        {"folder.html/list", false},
        {"list.xhtml", false},
    };
    // The case "folder.html/list" is really written, and the export does not create folders.
    QDir(folder.Root()).mkdir("folder.html");
    Add({.subject = "Buy milk"});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.Path(QLatin1String(c.name));
        EXPECT_EQ(IsHtmlExportName(path), c.html);
        ExportTaskList(path, tasks);
        EXPECT_EQ(folder.Read(QLatin1String(c.name)), c.html ? Html() : Csv());
    }
}

TEST_F(Export, FileIsCreatedOrItsContentReplaced) {
    Add({.subject = "Buy milk"});
    // Far longer than the export, so any rest of the old content would show up behind the new.
    folder.Write("list.csv", QByteArray(100000, 'x'));
    WriteCsvExport(folder.Path("list.csv"), tasks);
    EXPECT_EQ(folder.Read("list.csv"), Csv());
    WriteHtmlExport(folder.Path("new.html"), tasks);
    EXPECT_EQ(folder.Read("new.html"), Html());
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // noticed.
    EXPECT_EQ(QDir(folder.Root()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"list.csv", "new.html"}));
}

TEST_F(Export, UnwritableFileIsReportedWithItsFullPath) {
    const QString path = folder.Path("missing/list.csv");
    const QString message = MessageOf([&] { ExportTaskList(path, tasks); });
    // The system's own reason follows the colon. It differs between platforms, so the test stops
    // at the prefix.
    EXPECT_TRUE(message.startsWith("Cannot export the task list to \"" + path + "\": "))
        << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.Path("missing")));
}

TEST_F(Export, FailureHalfwayLeavesTheExistingFileWhole) {
    // Enough tasks that part of the file has reached the disk before the
    // last task fails to read.
    for (int i = 0; i < 20000; ++i)
        Add({.subject = QStringLiteral("Task number %1 with a subject of some length").arg(i)});
    // Add returns a handle to the node in the document, so the number can be overwritten with text
    // afterwards. As the last task, it fails after the 20000 good ones have been written.
    Add({.subject = "Broken"}).Element().child("Priority").text().set("high");
    const QByteArray old = "Tab;Subject;Category;Priority;DueDate\r\n  General  ;Old;;1;Never\r\n";
    for (const char* name : {"list.csv", "list.html"}) {
        SCOPED_TRACE(name);
        const QString path = folder.Write(QLatin1String(name), old);
        const QString message = MessageOf([&] { ExportTaskList(path, tasks); });
        EXPECT_TRUE(message.startsWith("Cannot export the task list to \"" + path + "\": "))
            << message.toStdString();
        // The message joins both parts: the prefix with the path says which file, and the element
        // name says what in the document could not be read.
        EXPECT_TRUE(message.contains("ToDo/Priority")) << message.toStdString();
        EXPECT_EQ(folder.Read(QLatin1String(name)), old);
    }
    EXPECT_EQ(QDir(folder.Root()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"list.csv", "list.html"}))
        << "no half-written file is left beside them";
}

TEST_F(Export, WriteErrorOfTheDeviceStopsTheExport) {
    Add({.subject = "Buy milk"});
    // On Linux each write to /dev/full fails for lack of space. Opened unbuffered, the device
    // reports this on the write itself instead of at a later flush.
    QFile full("/dev/full");
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full";
    const QString message = MessageOf([&] { WriteCsvExport(full, tasks); });
    // When writing to a device the message is the device's own error text, without the path prefix
    // that ExportTaskList puts in front.
    EXPECT_EQ(message, full.errorString());
    EXPECT_FALSE(message.isEmpty());
}

TEST_F(Export, TemporaryHtmlFileIsPrivateFreshAndDeletedAfterwards) {
    Add({.subject = "Buy milk"});
    QString first;
    {
        const TTemporaryHtmlExport printFile(tasks);
        first = printFile.Path();
        EXPECT_TRUE(first.startsWith(TempDirectory()));
        // The name is twenty characters from '@' to 'Y' and the extension. As the pattern starts
        // right behind the directory's length, TempDirectory() has to end with its separator.
        EXPECT_TRUE(QRegularExpression("^[@A-Y]{20}\\.html$")
                        .match(first.mid(TempDirectory().size()))
                        .hasMatch())
            << first.toStdString();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &status), 0);
        // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read
        // and write and gives group and others nothing.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), Html());

        // Made while the first file still exists, so two exports open at once cannot share a path.
        const TTemporaryHtmlExport second(tasks);
        EXPECT_NE(second.Path(), first);
    }
    EXPECT_FALSE(QFileInfo::exists(first));
}

TEST_F(Export, TemporaryHtmlFileThatCannotBeWrittenLeavesNothing) {
    Add({.subject = "Broken"}).Element().child("Priority").text().set("high");
    // An unset variable and an empty one both read as an empty array, so this is noted separately
    // to restore the right state below.
    const bool tempWasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", folder.Root().toUtf8());
    // The constructor throws, so the destructor of the object does not run, and the constructor's
    // own path has to remove the file. MessageOf catches the error, which lets the lines below put
    // TMPDIR back before any check.
    const QString message = MessageOf([&] { TTemporaryHtmlExport printFile(tasks); });
    if (tempWasSet)
        qputenv("TMPDIR", savedTemp);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(message.contains("ToDo/Priority")) << message.toStdString();
    // The temporary directory was turned to the test folder for this check: whatever remains,
    // hidden files included, would be found here.
    EXPECT_TRUE(
        QDir(folder.Root()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
