#pragma once

class QFileDialog;
class QPrinter;
class QString;
class QWidget;
class TToDoDocument;

// The export and print commands of the main window. Both only read the
// task document; their errors are raised as TError for the caller's error
// handling to show.

// Sets up the main window's save dialog `SaveDialog` for the export.
void SetUpSaveDialog(QFileDialog& dialog);
// "Export Task List": asks for a file name, then writes every task there,
// as HTML when the name ends in ".html" (any letter case) and as CSV
// otherwise, whichever filter was chosen.
void ExportTBXClick(QWidget* parent, TToDoDocument& tasks);

// Loads an HTML export file into a rich-text document and prints it on
// `printer` without asking anything.
void PrintHtmlFile(const QString& path, QPrinter& printer);
// Prints the task list on `printer` through a temporary HTML export, which
// is deleted once the job has been handed over.
void PrintTaskList(TToDoDocument& tasks, QPrinter& printer);
// "&Print...": the task list on the system's default printer, without a
// print dialog. Without a printer the error says so.
void PrintTBXClick(TToDoDocument& tasks);
