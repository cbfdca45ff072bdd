#include "data/ExportWriters.h"

#include "data/ToDoU.h"
#include "data/ValueForms.h"
#include "util/Error.h"
#include "util/TempFiles.h"
#include "util/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The first line of the HTML export: the document head and the table's
// header row, all on one line.
constexpr std::string_view kHtmlHeadLine =
    "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "<title>Subject</title></head><body><font face=\"Arial\">"
    "<table border=\"1\" width=\"100%\" id=\"table1\" bordercolor=\"#9999FF\" cellspacing=\"0\">"
    "\t<tr>"
    "\t\t<td bgcolor=\"#9999FF\"><b>Subject</b></td>"
    "\t\t<td bgcolor=\"#9999FF\"><b>Category</b></td>"
    "\t\t<td bgcolor=\"#9999FF\"><b>Priority</b></td><td bgcolor=\"#9999FF\"><b>Due Date</b></td>"
    "\t</tr>";
constexpr std::string_view kHtmlLastLine = "</table></font></body></html>";
constexpr std::string_view kCsvHeaderLine = "Tab;Subject;Category;Priority;DueDate";

using TFieldWriter = void (*)(std::string& out, std::string_view utf8);
using TAsciiSet = std::array<bool, 128>;

constexpr TAsciiSet AsciiSet(std::string_view characters) {
    TAsciiSet set{};
    for (const char c : characters)
        set[size_t(c)] = true;
    return set;
}

constexpr TAsciiSet kCsvQuoteTriggers = AsciiSet(";\"\r\n");
constexpr TAsciiSet kCsvQuotedSpecials = AsciiSet("\"\r\n");
constexpr TAsciiSet kHtmlSpecials = AsciiSet("&<>\"\r\n");

// Appends UTF-8 text in the code page: runs of plain ASCII are copied as
// they are, every other character goes to `write` along with the
// character before it.
template <class Write>
void AppendThrough(std::string& out, std::string_view utf8, const TAsciiSet& specials,
                   Write&& write) {
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    char32_t previous = 0;
    while (at < end) {
        const char* const run = at;
        while (at < end && static_cast<unsigned char>(*at) < 0x80 &&
               !specials[static_cast<unsigned char>(*at)])
            ++at;
        if (at > run) {
            out.append(run, size_t(at - run));
            previous = char32_t(static_cast<unsigned char>(at[-1]));
        }
        if (at == end)
            break;
        const char32_t codePoint = Windows1252::NextCodePoint(at, end);
        write(codePoint, previous);
        previous = codePoint;
    }
}

void AppendInteger(std::string& out, int value) {
    char digits[16];
    const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

bool NeedsCsvQuotes(std::string_view utf8) {
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) < 0x80 && kCsvQuoteTriggers[size_t(c)])
            return true;
    return false;
}

// Every line break of a field, CR, LF or CR LF, is written as one CR LF.
void AppendLineBreak(std::string& out, char32_t codePoint, char32_t previous) {
    if (codePoint == '\r' || previous != '\r')
        out += "\r\n";
}

// A field that needs quotes keeps its line breaks, each written as CR LF
// like the ends of the lines.
void AppendCsvField(std::string& out, std::string_view utf8) {
    if (!NeedsCsvQuotes(utf8)) {
        Windows1252::AppendEncoded(out, utf8);
        return;
    }
    out += '"';
    AppendThrough(out, utf8, kCsvQuotedSpecials, [&out](char32_t codePoint, char32_t previous) {
        switch (codePoint) {
        case '"':
            out += "\"\"";
            return;
        case '\n':
        case '\r':
            AppendLineBreak(out, codePoint, previous);
            return;
        default:
            const int byte = Windows1252::ByteFor(codePoint);
            out += byte < 0 ? '?' : char(byte);
        }
    });
    out += '"';
}

// Markup characters are escaped and line breaks written as CR LF, so that
// every line of the file ends alike; a character beyond the code page
// becomes a numeric character reference.
void AppendHtmlField(std::string& out, std::string_view utf8) {
    AppendThrough(out, utf8, kHtmlSpecials, [&out](char32_t codePoint, char32_t previous) {
        switch (codePoint) {
        case '&':
            out += "&amp;";
            return;
        case '<':
            out += "&lt;";
            return;
        case '>':
            out += "&gt;";
            return;
        case '"':
            out += "&quot;";
            return;
        case '\n':
        case '\r':
            AppendLineBreak(out, codePoint, previous);
            return;
        default:
            break;
        }
        const int byte = Windows1252::ByteFor(codePoint);
        if (byte >= 0) {
            out += char(byte);
            return;
        }
        out += "&#";
        AppendInteger(out, int(codePoint));
        out += ';';
    });
}

// The exported fields of one task.
struct TTaskFields {
    std::string_view subject; // UTF-8
    std::string_view category;
    int tab = 0;
    int dueDate = 0;
    int priority = 0;
};

// Reads the exported fields of tasks. A task whose fields are each one
// piece of text is read in one pass over its children, which a long list
// needs; any other task is read through the binding, which creates a
// missing field or rejects an odd one as it does for every reader.
class TTaskReader final {
public:
    TTaskFields Read(const TXMLToDoType& task) {
        if (Scan(task.Element()))
            return {raw_[kSubject], raw_[kCategory],
                    ValueForms::ParseInteger(raw_[kTab], "ToDo/Tab"),
                    ValueForms::ParseInteger(raw_[kDueDate], "ToDo/DueDate"),
                    ValueForms::ParseInteger(raw_[kPriority], "ToDo/Priority")};
        subject_ = task.Subject().toStdString();
        TTaskFields fields;
        fields.tab = task.Tab();
        fields.dueDate = task.DueDate();
        fields.priority = task.Priority();
        category_ = task.Category().toStdString();
        fields.subject = subject_;
        fields.category = category_;
        return fields;
    }

private:
    enum TField { kSubject, kTab, kDueDate, kPriority, kCategory, kFieldCount };

    static int FieldOf(const char* name) {
        switch (name[0]) {
        case 'S':
            return std::strcmp(name, "Subject") == 0 ? kSubject : -1;
        case 'T':
            return std::strcmp(name, "Tab") == 0 ? kTab : -1;
        case 'D':
            return std::strcmp(name, "DueDate") == 0 ? kDueDate : -1;
        case 'P':
            return std::strcmp(name, "Priority") == 0 ? kPriority : -1;
        case 'C':
            return std::strcmp(name, "Category") == 0 ? kCategory : -1;
        default:
            return -1;
        }
    }

    // Like the binding, takes the first child of each name.
    bool Scan(pugi::xml_node task) {
        found_.fill(false);
        int foundCount = 0;
        for (pugi::xml_node child = task.first_child(); child && foundCount < kFieldCount;
             child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            const int field = FieldOf(child.name());
            if (field < 0 || found_[size_t(field)])
                continue;
            const std::optional<std::string_view> text = TextContent(child);
            if (!text)
                return false;
            raw_[size_t(field)] = *text;
            found_[size_t(field)] = true;
            ++foundCount;
        }
        return foundCount == kFieldCount;
    }

    std::array<std::string_view, kFieldCount> raw_;
    std::array<bool, kFieldCount> found_{};
    std::string subject_;
    std::string category_;
};

// Collects the output and hands it to the device in large pieces.
class TExportOutput final {
public:
    explicit TExportOutput(QIODevice& device) : device_(device) {
        bytes_.reserve(kFlushSize + kFlushSize / 4);
    }

    std::string& Line() { return bytes_; }
    void EndLine() {
        bytes_ += "\r\n";
        if (bytes_.size() >= kFlushSize)
            Flush();
    }
    void WriteLine(std::string_view line) {
        bytes_ += line;
        EndLine();
    }
    void Flush() {
        if (bytes_.empty())
            return;
        if (device_.write(bytes_.data(), qint64(bytes_.size())) != qint64(bytes_.size()))
            throw TError(device_.errorString());
        bytes_.clear();
    }

private:
    static constexpr size_t kFlushSize = size_t(1) << 18;

    QIODevice& device_;
    std::string bytes_;
};

// The due date texts of one export, each made once: a long list shares a
// few hundred dates.
class TDueDateColumn final {
public:
    explicit TDueDateColumn(TFieldWriter writer) : writer_(writer) {}

    const std::string& Text(int dayNumber) {
        auto [entry, isNew] = texts_.try_emplace(dayNumber);
        if (isNew)
            writer_(entry->second, DueDateText(dayNumber, locale_).toStdString());
        return entry->second;
    }

private:
    TFieldWriter writer_;
    QLocale locale_ = QLocale::system();
    std::unordered_map<int, std::string> texts_;
};

// The tab strip's caption of every tab, as CSV fields.
std::vector<std::string> TabFields(TToDoDocument& tasks) {
    const TXMLTabsType tabs = tasks.ToDoData().Tabs();
    std::vector<std::string> fields(size_t(tabs.Count()));
    for (int i = 0; i < tabs.Count(); ++i) {
        const QString caption = QStringLiteral("  ") + tabs.ATab(i).Title() + QStringLiteral("  ");
        AppendCsvField(fields[size_t(i)], caption.toStdString());
    }
    return fields;
}

template <class Visit> void ForEachTask(TToDoDocument& tasks, Visit&& visit) {
    const TXMLTaskDataType taskData = tasks.ToDoData().TaskData();
    for (const pugi::xml_node element : taskData.Items())
        visit(TXMLToDoType(element, &tasks));
}

QString FullPath(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

void WriteExportFile(const QString& path, TToDoDocument& tasks,
                     void (*write)(QIODevice&, TToDoDocument&)) {
    // Not committed, the new content is thrown away and the old file stays.
    QSaveFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw TError(file.errorString());
        write(file, tasks);
        if (!file.commit())
            throw TError(file.errorString());
    } catch (const TError& error) {
        file.cancelWriting();
        throw TError(QStringLiteral("Cannot export the task list to \"%1\": %2")
                         .arg(FullPath(path), error.message()));
    }
}

// The long time format without the time zone, which the date-time values
// of the task file do not carry.
QString TimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.simplified();
}

} // namespace

QString DueDateText(double value, const QLocale& locale) {
    if (value == 0)
        return QStringLiteral("Never");
    const QDateTime dateTime = ValueForms::DateTimeFromDays(value);
    QString text = locale.toString(dateTime.date(), QLocale::ShortFormat);
    if (dateTime.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dateTime.time(), TimeFormatWithoutZone(locale));
    return text;
}

QString DueDateText(double value) {
    return DueDateText(value, QLocale::system());
}

void WriteCsvExport(QIODevice& device, TToDoDocument& tasks) {
    TExportOutput output(device);
    const std::vector<std::string> tabFields = TabFields(tasks);
    TDueDateColumn dueDates(AppendCsvField);
    TTaskReader reader;
    output.WriteLine(kCsvHeaderLine);
    ForEachTask(tasks, [&](const TXMLToDoType& task) {
        const TTaskFields fields = reader.Read(task);
        std::string& line = output.Line();
        // A task on no existing tab keeps its line, with an empty tab field.
        if (fields.tab >= 0 && size_t(fields.tab) < tabFields.size())
            line += tabFields[size_t(fields.tab)];
        line += ';';
        AppendCsvField(line, fields.subject);
        line += ';';
        AppendCsvField(line, fields.category);
        line += ';';
        AppendInteger(line, fields.priority);
        line += ';';
        line += dueDates.Text(fields.dueDate);
        output.EndLine();
    });
    output.Flush();
}

void WriteHtmlExport(QIODevice& device, TToDoDocument& tasks) {
    TExportOutput output(device);
    TDueDateColumn dueDates(AppendHtmlField);
    TTaskReader reader;
    output.WriteLine(kHtmlHeadLine);
    ForEachTask(tasks, [&](const TXMLToDoType& task) {
        const TTaskFields fields = reader.Read(task);
        std::string& lines = output.Line();
        lines += "<tr><td>";
        AppendHtmlField(lines, fields.subject);
        lines += "</td>\r\n<td>";
        AppendHtmlField(lines, fields.category);
        lines += "</td>\r\n<td>";
        AppendInteger(lines, fields.priority);
        lines += "</td>\r\n<td>";
        lines += dueDates.Text(fields.dueDate);
        lines += "</td></tr>";
        output.EndLine();
    });
    output.WriteLine(kHtmlLastLine);
    output.Flush();
}

void WriteCsvExport(const QString& path, TToDoDocument& tasks) {
    WriteExportFile(path, tasks, WriteCsvExport);
}

void WriteHtmlExport(const QString& path, TToDoDocument& tasks) {
    WriteExportFile(path, tasks, WriteHtmlExport);
}

bool IsHtmlExportName(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && QStringView(name).mid(dot).compare(u".html", Qt::CaseInsensitive) == 0;
}

void ExportTaskList(const QString& path, TToDoDocument& tasks) {
    if (IsHtmlExportName(path))
        WriteHtmlExport(path, tasks);
    else
        WriteCsvExport(path, tasks);
}

TTemporaryHtmlExport::TTemporaryHtmlExport(TToDoDocument& tasks) {
    QFile file;
    path_ = CreateExclusiveTempFile(QStringLiteral(".html"), file);
    try {
        WriteHtmlExport(file, tasks);
        if (!file.flush())
            throw TError(file.errorString());
        file.close();
    } catch (const TError& error) {
        file.close();
        QFile::remove(path_);
        throw TError(QStringLiteral("Cannot write the task list to the temporary file \"%1\": %2")
                         .arg(path_, error.message()));
    }
}

TTemporaryHtmlExport::~TTemporaryHtmlExport() {
    QFile::remove(path_);
}
