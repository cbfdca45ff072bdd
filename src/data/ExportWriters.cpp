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
#include <unordered_map>
#include <vector>

namespace {

// The first line of the HTML export: the document head and the table's
// header row, all on one line.
const QByteArray kHtmlHeadLine =
    QByteArrayLiteral(
        "<html><head><meta http-equiv=\"Content-Language\" content=\"en-us\">"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
        "<title>Subject</title></head><body><font face=\"Arial\">"
        "<table border=\"1\" width=\"100%\" id=\"table1\" bordercolor=\"#9999FF\" "
        "cellspacing=\"0\">") +
    "\t<tr>" + "\t\t<td bgcolor=\"#9999FF\"><b>Subject</b></td>" +
    "\t\t<td bgcolor=\"#9999FF\"><b>Category</b></td>" +
    "\t\t<td bgcolor=\"#9999FF\"><b>Priority</b></td>"
    "<td bgcolor=\"#9999FF\"><b>Due Date</b></td>" +
    "\t</tr>";
const QByteArray kHtmlLastLine = QByteArrayLiteral("</table></font></body></html>");
const QByteArray kCsvHeaderLine = QByteArrayLiteral("Tab;Subject;Category;Priority;DueDate");

using TFieldWriter = void (*)(QByteArray& out, QStringView text);

bool NeedsCsvQuotes(QStringView text) {
    for (const QChar c : text)
        switch (c.unicode()) {
        case ';':
        case '"':
        case '\r':
        case '\n':
            return true;
        default:
            break;
        }
    return false;
}

// A field that needs quotes keeps its line breaks, each written as CR LF
// like the ends of the lines.
void AppendCsvField(QByteArray& out, QStringView text) {
    if (!NeedsCsvQuotes(text)) {
        Windows1252::AppendEncoded(out, text);
        return;
    }
    out += '"';
    bool afterCR = false;
    Windows1252::ForEachCodePoint(text, [&out, &afterCR](char32_t codePoint) {
        const bool isLFOfPair = codePoint == '\n' && afterCR;
        afterCR = codePoint == '\r';
        if (codePoint == '"') {
            out += "\"\"";
        } else if (codePoint == '\r' || codePoint == '\n') {
            if (!isLFOfPair)
                out += "\r\n";
        } else {
            const int byte = Windows1252::ByteFor(codePoint);
            out += byte < 0 ? '?' : char(byte);
        }
    });
    out += '"';
}

// Markup characters are escaped and line breaks written as CR LF, so that
// every line of the file ends alike; a character beyond the code page
// becomes a numeric character reference.
void AppendHtmlField(QByteArray& out, QStringView text) {
    bool afterCR = false;
    Windows1252::ForEachCodePoint(text, [&out, &afterCR](char32_t codePoint) {
        const bool isLFOfPair = codePoint == '\n' && afterCR;
        afterCR = codePoint == '\r';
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
        case '\r':
        case '\n':
            if (!isLFOfPair)
                out += "\r\n";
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
        out += QByteArray::number(uint(codePoint));
        out += ';';
    });
}

// Collects the output and hands it to the device in large pieces.
class TExportOutput final {
public:
    explicit TExportOutput(QIODevice& device) : device_(device) {
        bytes_.reserve(kFlushSize + kFlushSize / 4);
    }

    QByteArray& Line() { return bytes_; }
    void EndLine() {
        bytes_ += "\r\n";
        if (bytes_.size() >= kFlushSize)
            Flush();
    }
    void WriteLine(const QByteArray& line) {
        bytes_ += line;
        EndLine();
    }
    void Flush() {
        if (bytes_.isEmpty())
            return;
        if (device_.write(bytes_) != bytes_.size())
            throw TError(device_.errorString());
        bytes_.resize(0);
    }

private:
    static constexpr qsizetype kFlushSize = qsizetype(1) << 18;

    QIODevice& device_;
    QByteArray bytes_;
};

// The due date texts of one export, each made once: a long list shares a
// few hundred dates.
class TDueDateColumn final {
public:
    explicit TDueDateColumn(TFieldWriter writer) : writer_(writer) {}

    const QByteArray& Text(int dayNumber) {
        auto [entry, isNew] = texts_.try_emplace(dayNumber);
        if (isNew)
            writer_(entry->second, DueDateText(dayNumber, locale_));
        return entry->second;
    }

private:
    TFieldWriter writer_;
    QLocale locale_ = QLocale::system();
    std::unordered_map<int, QByteArray> texts_;
};

// The tab strip's caption of every tab, as CSV fields.
std::vector<QByteArray> TabFields(TToDoDocument& tasks) {
    const TXMLTabsType tabs = tasks.ToDoData().Tabs();
    std::vector<QByteArray> fields(size_t(tabs.Count()));
    for (int i = 0; i < tabs.Count(); ++i) {
        const QString caption = QStringLiteral("  ") + tabs.ATab(i).Title() + QStringLiteral("  ");
        AppendCsvField(fields[size_t(i)], caption);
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
    const std::vector<QByteArray> tabFields = TabFields(tasks);
    TDueDateColumn dueDates(AppendCsvField);
    output.WriteLine(kCsvHeaderLine);
    ForEachTask(tasks, [&](const TXMLToDoType& task) {
        QByteArray& line = output.Line();
        // A task on no existing tab keeps its line, with an empty tab field.
        const int tab = task.Tab();
        if (tab >= 0 && size_t(tab) < tabFields.size())
            line += tabFields[size_t(tab)];
        line += ';';
        AppendCsvField(line, task.Subject());
        line += ';';
        AppendCsvField(line, task.Category());
        line += ';';
        line += QByteArray::number(task.Priority());
        line += ';';
        line += dueDates.Text(task.DueDate());
        output.EndLine();
    });
    output.Flush();
}

void WriteHtmlExport(QIODevice& device, TToDoDocument& tasks) {
    TExportOutput output(device);
    TDueDateColumn dueDates(AppendHtmlField);
    output.WriteLine(kHtmlHeadLine);
    ForEachTask(tasks, [&](const TXMLToDoType& task) {
        QByteArray& lines = output.Line();
        lines += "<tr><td>";
        AppendHtmlField(lines, task.Subject());
        lines += "</td>\r\n<td>";
        AppendHtmlField(lines, task.Category());
        lines += "</td>\r\n<td>";
        lines += QByteArray::number(task.Priority());
        lines += "</td>\r\n<td>";
        lines += dueDates.Text(task.DueDate());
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
