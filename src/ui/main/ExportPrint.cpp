#include "ui/main/ExportPrint.h"

#include "data/ExportWriters.h"
#include "util/Error.h"
#include "util/Windows1252.h"

#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace {

QString PrinterName(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName();
    return printer.printerName();
}

QPrinterInfo DefaultPrinter() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull())
        return printer;
    if (QPrinterInfo::availablePrinters().isEmpty())
        throw TError(QStringLiteral("No printer is installed, so the task list cannot be "
                                    "printed. Add a printer in the system's printer settings "
                                    "and print again."));
    throw TError(QStringLiteral("No default printer is set, so the task list cannot be printed. "
                                "Choose a default printer in the system's printer settings and "
                                "print again."));
}

} // namespace

void SetUpSaveDialog(QFileDialog& dialog) {
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("Comma Delimited (*.csv)"),
                           QStringLiteral("HTML File (*.html)"),
                           QStringLiteral("All Files (*.*)")});
    // Replacing an existing file is confirmed by the dialog itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
}

void ExportTBXClick(QWidget* parent, TToDoDocument& tasks) {
    QFileDialog SaveDialog(parent);
    SetUpSaveDialog(SaveDialog);
    if (SaveDialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = SaveDialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    ExportTaskList(chosen.first(), tasks);
}

void PrintHtmlFile(const QString& path, QPrinter& printer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TError(
            QStringLiteral("Cannot read the print file \"%1\": %2").arg(path, file.errorString()));
    QTextDocument document;
    document.setHtml(Windows1252::Decode(file.readAll()));
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error)
        throw TError(QStringLiteral("The task list could not be printed on \"%1\".")
                         .arg(PrinterName(printer)));
}

void PrintTaskList(TToDoDocument& tasks, QPrinter& printer) {
    const TTemporaryHtmlExport printFile(tasks);
    PrintHtmlFile(printFile.Path(), printer);
}

void PrintTBXClick(TToDoDocument& tasks) {
    QPrinter printer(DefaultPrinter(), QPrinter::HighResolution);
    PrintTaskList(tasks, printer);
}
