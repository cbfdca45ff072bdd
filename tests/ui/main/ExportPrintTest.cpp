#include "ui/main/ExportPrint.h"

#include "data/ExportWriters.h"
#include "data/ToDoU.h"
#include "support/TestFiles.h"
#include "util/Error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TError& error) {
        return error.message();
    }
    return {};
}

// Plays the user while a modal window runs: every few milliseconds `step`
// gets the window in front. A step that did not take (the file dialog
// still reading its folder, say) is simply made again.
class TUser {
public:
    explicit TUser(std::function<void(QWidget* modal)> step) {
        QObject::connect(&timer_, &QTimer::timeout, [step] {
            if (QWidget* modal = QApplication::activeModalWidget())
                step(modal);
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

// Types a file name into the dialog's name box, as a user does.
void Type(QFileDialog* dialog, const QString& name) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// Temporary files go to a private folder while the object lives.
class TPrivateTempFolder {
public:
    TPrivateTempFolder() { qputenv("TMPDIR", folder_.Root().toUtf8()); }
    ~TPrivateTempFolder() {
        if (wasSet_)
            qputenv("TMPDIR", saved_);
        else
            qunsetenv("TMPDIR");
    }
    QStringList Entries() const {
        return QDir(folder_.Root())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    TTestFolder folder_;
    bool wasSet_ = qEnvironmentVariableIsSet("TMPDIR");
    QByteArray saved_ = qgetenv("TMPDIR");
};

class ExportPrint : public ::testing::Test {
protected:
    ExportPrint() {
        tasks.LoadFromText("<ToDoData><TaskData/><Categories/><Tabs>"
                           "<ATab><Title>General</Title><Color>0</Color></ATab>"
                           "<ATab><Title>Work</Title><Color>0</Color></ATab>"
                           "</Tabs></ToDoData>");
    }

    void Add(const QString& subject, int tab, int priority, int dueDate,
             const QString& category = {}) {
        const TXMLToDoType task = tasks.ToDoData().TaskData().Add();
        task.SetSubject(subject);
        task.SetTab(tab);
        task.SetUseDueDate(dueDate != 0);
        task.SetDueDate(dueDate);
        task.SetPriority(priority);
        task.SetCategory(category);
        task.SetCompleted(false);
    }

    // The text of the printed pages, as a PDF reader extracts it.
    QString PrintedText() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            return {};
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.Path("printed.pdf"));
        PrintTaskList(tasks, printer);
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-enc", "UTF-8", folder.Path("printed.pdf"), "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    TToDoDocument tasks;
    TTestFolder folder;
};

const QString kGreek = QString::fromUtf8("Τηλεφώνημα στον λογιστή");
const QString kChinese = QString::fromUtf8("準備下週的會議資料");

bool HasChineseFont() {
    return !QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty();
}

} // namespace

TEST_F(ExportPrint, PrintsEveryTaskAsPlainTextAndDeletesItsTemporaryFile) {
    Add("<script>alert(1)</script>", 0, 2, 45000, "R&D");
    Add(kGreek, 1, 0, 0, "Personal");
    Add(kChinese, 1, 1, 0);
    const TPrivateTempFolder temp;
    const QString text = PrintedText();
    if (text.isNull())
        GTEST_SKIP() << "pdftotext is not installed";

    for (const QString& expected :
         {QStringLiteral("Subject"), QStringLiteral("Category"), QStringLiteral("Priority"),
          QStringLiteral("Due Date"), QStringLiteral("<script>alert(1)</script>"),
          QStringLiteral("R&D"), kGreek, QStringLiteral("Personal"), QStringLiteral("Never"),
          DueDateText(45000)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n"
                                             << text.toStdString();
    if (HasChineseFont()) {
        EXPECT_TRUE(text.contains(kChinese)) << text.toStdString();
    }
    EXPECT_EQ(temp.Entries(), QStringList()) << "the temporary file is deleted";
}

TEST_F(ExportPrint, WithoutTasksPrintsTheHeaderRowAlone) {
    const QString text = PrintedText();
    if (text.isNull())
        GTEST_SKIP() << "pdftotext is not installed";
    // The page number follows the table.
    EXPECT_EQ(text.simplified().toStdString(), "Subject Category Priority Due Date 1");
}

TEST_F(ExportPrint, PrinterThatCannotPrintIsReported) {
    Add("Buy milk", 0, 1, 0);
    const TPrivateTempFolder temp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.Path("missing/printed.pdf"));
    const QString message = MessageOf([&] { PrintTaskList(tasks, printer); });
    EXPECT_EQ(message, "The task list could not be printed on \"" +
                           folder.Path("missing/printed.pdf") + "\".");
    EXPECT_EQ(temp.Entries(), QStringList());
}

TEST_F(ExportPrint, WithoutAPrinterTheErrorSaysSoAndNothingIsWritten) {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    Add("Buy milk", 0, 1, 0);
    const TPrivateTempFolder temp;
    const QString message = MessageOf([&] { PrintTBXClick(tasks); });
    EXPECT_TRUE(message.startsWith("No printer is installed")) << message.toStdString();
    EXPECT_EQ(temp.Entries(), QStringList());
}

TEST_F(ExportPrint, SaveDialogOffersTheExportFormats) {
    QFileDialog dialog;
    SetUpSaveDialog(dialog);
    EXPECT_EQ(dialog.objectName(), "SaveDialog");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.defaultSuffix(), "csv");
    EXPECT_EQ(dialog.nameFilters(),
              QStringList({"Comma Delimited (*.csv)", "HTML File (*.html)", "All Files (*.*)"}));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog.isSizeGripEnabled());
}

TEST_F(ExportPrint, ExportWritesTheChosenFileByItsNameWhateverTheFilter) {
    Add("Buy milk", 0, 1, 0);
    struct TCase {
        const char* filter;
        const char* typed;
        const char* written;
        bool html;
    };
    const TCase cases[] = {
        {"Comma Delimited (*.csv)", "list", "list.csv", false},
        {"HTML File (*.html)", "plain", "plain.csv", false},
        {"Comma Delimited (*.csv)", "report.HTML", "report.HTML", true},
        {"HTML File (*.html)", "page.htm", "page.htm", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const TUser user([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->setDirectory(folder.Root());
                dialog->selectNameFilter(QLatin1String(c.filter));
                Type(dialog, QLatin1String(c.typed));
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        ExportTBXClick(nullptr, tasks);
        ASSERT_TRUE(folder.Exists(QLatin1String(c.written)));
        EXPECT_EQ(folder.Read(QLatin1String(c.written)).left(6), c.html ? "<html>" : "Tab;Su");
    }
}

TEST_F(ExportPrint, ExportAsksBeforeReplacingAFileAndCancelWritesNothing) {
    Add("Buy milk", 0, 1, 0);
    folder.Write("list.csv", "keep me");
    bool accepted = false;
    bool asked = false;
    // Chooses the file, answers No to the question, then cancels the dialog.
    // The question runs inside the dialog's accept, so that is called from
    // the event loop rather than from the user's own step.
    const TUser user([&](QWidget* modal) {
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            asked = true;
            question->button(QMessageBox::No)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && asked) {
            dialog->reject();
        } else if (dialog && !accepted) {
            accepted = true;
            dialog->setDirectory(folder.Root());
            Type(dialog, QStringLiteral("list.csv"));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    ExportTBXClick(nullptr, tasks);
    EXPECT_TRUE(asked);
    EXPECT_EQ(folder.Read("list.csv"), "keep me");
}
