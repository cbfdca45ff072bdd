#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

class QIODevice;
class TToDoDocument;

// The export of the task list: every task of the task document, in
// document order and whatever the main window shows, as a semicolon
// separated text file or as an HTML table. Both are written in the
// Western European 8-bit code page (windows-1252) with CR LF after every
// line. Exporting only reads the document.
//
// Field texts are kept whole and never change the layout: a CSV field that
// holds a semicolon, a double quote or a line break is enclosed in double
// quotes with its quotes doubled; HTML field texts are escaped and any
// character the code page cannot hold is written as a character
// reference. In CSV such a character becomes "?". A line break inside a
// field is written as CR LF, like the ends of the lines.

// "Never" for 0; otherwise the date in the locale's short date format,
// followed by a blank and the time in its long time format (without a time
// zone) unless the time of day is exactly midnight. `value` is a date-time
// in days since 30 December 1899.
QString DueDateText(double value, const QLocale& locale);
// The same in the system's locale.
QString DueDateText(double value);

// Write the export into `device`, open for writing. A failed write or a
// task field that cannot be read raises TError with the reason alone; the
// callers below add the file's name.
void WriteCsvExport(QIODevice& device, TToDoDocument& tasks);
void WriteHtmlExport(QIODevice& device, TToDoDocument& tasks);

// Create `path` or replace its content. The file is written in full beside
// the target and takes its place only when complete, so a failure (raised
// as TError naming the full path) leaves an existing file as it was.
void WriteCsvExport(const QString& path, TToDoDocument& tasks);
void WriteHtmlExport(const QString& path, TToDoDocument& tasks);

// True when the file name's extension (from its last dot) is ".html" in
// any letter case; every other name is exported as CSV.
bool IsHtmlExportName(const QString& path);
// The export to a file the user chose: HTML or CSV by the name alone.
void ExportTaskList(const QString& path, TToDoDocument& tasks);

// The HTML export in a new temporary file, created exclusively under a
// fresh random name ending in ".html" and readable by the user only, for
// the print engine to read. The file is deleted with this object. Raises
// TError when the file cannot be made or written; nothing is left then.
class TTemporaryHtmlExport final {
public:
    explicit TTemporaryHtmlExport(TToDoDocument& tasks);
    ~TTemporaryHtmlExport();
    Q_DISABLE_COPY_MOVE(TTemporaryHtmlExport)

    const QString& Path() const { return path_; }

private:
    QString path_;
};
