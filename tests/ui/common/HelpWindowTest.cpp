#include "ui/common/HelpWindow.h"

#include "support/RecordingShell.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QByteArray kStartPage = "<html><head><title>What is Tasklume?</title></head><body>"
                              "<h1>Start page</h1>"
                              "<p><a href=\"Second.htm\">second page</a></p>"
                              "<p><a href=\"Second.htm#details\">second page details</a></p>"
                              "<p><a href=\"http://example.com/page?x=1\">web page</a></p>"
                              "<p><a href=\"https://example.com/secure\">secure web page</a></p>"
                              "<p><a href=\"Missing.htm\">missing page</a></p>"
                              "<p><a href=\"../Outside.htm\">outside page</a></p>"
                              "<p><a href=\"Linked.htm\">linked page</a></p>"
                              "</body></html>";

const QByteArray kSecondPage = "<html><head><title>Second page</title></head><body>"
                               "<h1>Second page</h1>"
                               "<p><a href=\"What_Is_Tasklume.htm\">start page</a></p>"
                               "<p style=\"margin-top: 2000px\"><a name=\"details\">Details</a></p>"
                               "</body></html>";

const QByteArray kOutsidePage = "<html><head><title>Outside</title></head>"
                                "<body>Not help at all</body></html>";

// The view's position of the link whose text is `text`, for a click.
QPoint LinkPosition(QTextBrowser* browser, const QString& text) {
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.text() != text || !piece.charFormat().isAnchor())
                continue;
            QTextCursor cursor(browser->document());
            cursor.setPosition(piece.position() + piece.length() / 2);
            return browser->cursorRect(cursor).center();
        }
    }
    ADD_FAILURE() << "no link " << text.toStdString();
    return {};
}

class HelpWindow : public ::testing::Test {
protected:
    HelpWindow() {
        QDir(folder.Root()).mkdir(QStringLiteral("help"));
        folder.Write(QStringLiteral("help/What_Is_Tasklume.htm"), kStartPage);
        folder.Write(QStringLiteral("help/Second.htm"), kSecondPage);
        folder.Write(QStringLiteral("Outside.htm"), kOutsidePage);
        // A page in the folder that is really a file elsewhere.
        QFile::link(folder.Path(QStringLiteral("Outside.htm")),
                    folder.Path(QStringLiteral("help/Linked.htm")));
        QObject::connect(&window, &THelpWindow::webLinkClicked,
                         [this](const QUrl& url) { shell.OpenUrl(url.toString()); });
    }

    void ClickLink(const QString& text) {
        QTextBrowser* browser = window.Browser();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, LinkPosition(browser, text));
    }

    void Click(QAction* action) {
        QWidget* button = window.findChild<QToolBar*>()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString Shown() const { return window.Browser()->toPlainText(); }
    QString PageTitle() const { return window.windowTitle(); }

    TTestFolder folder;
    TRecordingShell shell;
    THelpWindow window{folder.Path(QStringLiteral("help"))};
};

} // namespace

TEST_F(HelpWindow, OpensATopicMaximisedInFrontAndTitledAfterThePage) {
    EXPECT_EQ(THelpWindow::DefaultHelpFolder(), QCoreApplication::applicationDirPath() + "/help");

    window.ShowTopic(QStringLiteral("Second.htm"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(Shown().contains("Second page"));
    EXPECT_EQ(PageTitle(), "Second page - Tasklume Help");

    // Asked again while open, it shows the new topic in the same window.
    window.ShowTopic(THelpWindow::kStartTopic);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");
}

TEST_F(HelpWindow, FollowsLinksBetweenPagesAndWalksBackForwardAndHome) {
    window.ShowTopic(THelpWindow::kStartTopic);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.BackAction()->isEnabled());
    EXPECT_FALSE(window.ForwardAction()->isEnabled());

    ClickLink(QStringLiteral("second page"));
    EXPECT_EQ(PageTitle(), "Second page - Tasklume Help");
    ClickLink(QStringLiteral("start page"));
    EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");

    Click(window.BackAction());
    EXPECT_EQ(PageTitle(), "Second page - Tasklume Help");
    EXPECT_TRUE(window.ForwardAction()->isEnabled());
    Click(window.ForwardAction());
    EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");
    Click(window.BackAction());
    Click(window.HomeAction());
    EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");
    EXPECT_TRUE(shell.opened.isEmpty());

    // A link to a place on another page scrolls there.
    ClickLink(QStringLiteral("second page details"));
    EXPECT_EQ(PageTitle(), "Second page - Tasklume Help");
    EXPECT_GT(window.Browser()->verticalScrollBar()->value(), 0);
}

TEST_F(HelpWindow, HandsWebLinksToTheDesktopInsteadOfShowingThem) {
    window.ShowTopic(THelpWindow::kStartTopic);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClickLink(QStringLiteral("web page"));
    ClickLink(QStringLiteral("secure web page"));
    EXPECT_EQ(shell.opened,
              QStringList({"http://example.com/page?x=1", "https://example.com/secure"}));
    EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");
    EXPECT_FALSE(window.BackAction()->isEnabled());
}

TEST_F(HelpWindow, ShowsANoteForATopicThatIsNoPageOfTheHelpFolder) {
    const QString helpFolder = QDir::toNativeSeparators(folder.Path(QStringLiteral("help")));
    for (const QString& topic : {QStringLiteral("Missing.htm"), QStringLiteral("../Outside.htm"),
                                 QStringLiteral("help/Second.htm"), QStringLiteral("a\\b.htm"),
                                 QStringLiteral("Linked.htm"), QStringLiteral("..")}) {
        SCOPED_TRACE(topic.toStdString());
        window.ShowTopic(THelpWindow::kStartTopic);
        window.ShowTopic(topic);
        EXPECT_EQ(
            Shown(),
            QStringLiteral("The help page \"%1\" is missing from %2.").arg(topic, helpFolder));
        EXPECT_EQ(PageTitle(), "Tasklume Help");
        EXPECT_TRUE(window.isMaximized());

        // Back returns to the page the note covered.
        ASSERT_TRUE(window.BackAction()->isEnabled());
        Click(window.BackAction());
        EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");
    }
}

TEST_F(HelpWindow, LeadsNoLinkOutOfTheHelpFolder) {
    window.ShowTopic(THelpWindow::kStartTopic);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ClickLink(QStringLiteral("missing page"));
    EXPECT_TRUE(Shown().startsWith("The help page \"Missing.htm\" is missing from "));
    Click(window.HomeAction());

    // A link out of the folder is not followed, and a page that is really
    // a file elsewhere is not shown.
    ClickLink(QStringLiteral("outside page"));
    EXPECT_EQ(PageTitle(), "What is Tasklume? - Tasklume Help");
    ClickLink(QStringLiteral("linked page"));
    EXPECT_FALSE(Shown().contains("Not help at all"));
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(HelpWindow, OverAModalWindowTakesTheInputUntilItIsClosed) {
    QDialog dialog;
    QWidget* modalWithHelp = nullptr;
    QWidget* modalAfterHelp = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        window.ShowTopic(THelpWindow::kStartTopic);
        modalWithHelp = QApplication::activeModalWidget();
        window.close();
        modalAfterHelp = QApplication::activeModalWidget();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(modalWithHelp, &window);
    EXPECT_EQ(modalAfterHelp, &dialog);

    // Without a modal window it is an ordinary window again.
    window.ShowTopic(THelpWindow::kStartTopic);
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
}

