#include "data/DataFiles.h"
#include "support/FixedTrayHost.h"
#include "support/ModalWindows.h"
#include "support/QtPrinters.h"
#include "support/RecordingShell.h"
#include "ui/common/HelpWindow.h"
#include "ui/dialogs/WelcomeF.h"
#include "util/Clock.h"
#include "widgets/BaseF.h"
#include "widgets/DaColors.h"
#include "widgets/DaGradientU.h"
#include "widgets/DaLinkLabelU.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray Configuration(bool showWelcome, const QByteArray& webSite) {
    return "<Data><DefaultCategories/><Configuration><ShowWelcome>" +
           QByteArray(showWelcome ? "1" : "0") + "</ShowWelcome><WebSite>" + webSite +
           "</WebSite></Configuration></Data>";
}

void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

class WelcomeWindow : public ::testing::Test {
protected:
    WelcomeWindow() { UseConfiguration(true, "korvane.example"); }
    ~WelcomeWindow() override { TBaseForm::SetMainForm(nullptr); }

    void UseConfiguration(bool showWelcome, const QByteArray& webSite) {
        files.Configuration().LoadFromText(Configuration(showWelcome, webSite).toStdString());
    }

    // Opens the window from the Help menu and runs `act` in it; `act` is to
    // close it.
    void WhileShowing(const std::function<void()>& act) {
        WhileModal(
            form, [this] { form.ShowWelcomeWindow(); }, act);
    }

    void PressEsc() { QTest::keyClick(&form, Qt::Key_Escape); }

    bool ShowWelcome() { return files.Settings().ShowWelcome(); }

    // The dialogs never write a file: the documents are loaded from text.
    TDataFiles files{TDataPaths::InFolder(QDir::tempPath()), TClock::System()};
    TRecordingShell shell;
    TFixedTrayHost tray;
    TWelcomeForm form{files, shell, tray};
};

} // namespace

TEST_F(WelcomeWindow, SaysWhereHideGoesOnlyOnADesktopWithoutATray) {
    for (const bool trayThere : {true, false, true}) {
        SCOPED_TRACE(trayThere ? "with a tray" : "without a tray");
        tray.Set(trayThere);
        bool shown = false;
        QRect note;
        WhileShowing([&] {
            shown = form.NoTrayNote()->isVisible();
            note = form.NoTrayNote()->geometry();
            PressEsc();
        });
        EXPECT_EQ(shown, !trayThere);
        EXPECT_EQ(form.NoTrayNote()->text(),
                  "No tray on this desktop: Hide puts Tasklume on the task bar.");
        EXPECT_TRUE(QRect(QPoint(0, 0), TWelcomeForm::ClientSize).contains(note));
        const QCheckBox* check = form.DontShowCheck();
        EXPECT_GT(note.left(), check->x() + check->sizeHint().width())
            << "beside the check box, not over it";
        EXPECT_GE(note.height(), form.NoTrayNote()->heightForWidth(note.width()))
            << "the text shows whole";
        EXPECT_GT(note.top(), 184) << "below the links and their rule";
    }
}

TEST_F(WelcomeWindow, ShowsItsLinksInTwoColumnsUnderTheBand) {
    EXPECT_EQ(form.windowTitle(), "Welcome");
    EXPECT_EQ(form.size(), QSize(502, 217));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(255, 251, 240));

    TDaGradient* band = form.DaGradient1();
    EXPECT_EQ(band->geometry(), QRect(0, 0, 505, 57));
    EXPECT_EQ(band->ColorStart(), QColor(Qt::white));
    EXPECT_EQ(band->ColorEnd(), SystemInactiveCaptionText());
    EXPECT_TRUE(band->IsHorizontal());
    const auto* logo = band->findChild<QLabel*>();
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_FALSE(logo->accessibleName().isEmpty());

    struct TLink {
        int Number;
        const char* Text;
        int Column;
        int Row;
    };
    const TLink links[] = {
        {1, "Start Using Now!", 0, 0}, {2, "Visit Korvane Web Site", 1, 0},
        {3, "Start Quick Tour", 0, 1}, {4, "Get Support On-Line", 1, 1},
        {6, "Set Options", 0, 2},      {5, "Get Help Now!", 1, 2},
    };
    QList<int> columnLeft = {-1, -1};
    QList<int> rowTop = {-1, -1, -1};
    for (const TLink& l : links) {
        SCOPED_TRACE(l.Text);
        TDaLinkLabel* link = form.DaLinkLabel(l.Number);
        EXPECT_EQ(link->objectName(), QStringLiteral("DaLinkLabel%1").arg(l.Number));
        EXPECT_EQ(link->text(), l.Text);
        EXPECT_EQ(link->accessibleName(), l.Text);
        EXPECT_FALSE(link->accessibleDescription().isEmpty());
        EXPECT_EQ(link->font().family(), "Verdana");
        EXPECT_EQ(link->font().pixelSize(), 16);
        EXPECT_TRUE(link->font().bold());
        EXPECT_EQ(link->ColorNormal(), QColor(0, 0, 128));
        EXPECT_EQ(link->TextColor(), QColor(0, 0, 128));
        EXPECT_EQ(link->ColorActive(), SystemActiveCaption());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_LE(link->geometry().right(), 501) << "the text fits into the window";

        // Each link has its picture on its left, in its column and row.
        const auto* icon = form.findChild<QLabel*>(QStringLiteral("LinkIcon%1").arg(l.Number));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(32, 32));
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_LT(icon->geometry().right(), link->x());
        EXPECT_EQ(icon->geometry().center().y(), link->geometry().center().y());
        if (columnLeft[l.Column] < 0)
            columnLeft[l.Column] = icon->x();
        if (rowTop[l.Row] < 0)
            rowTop[l.Row] = icon->y();
        EXPECT_EQ(icon->x(), columnLeft[l.Column]);
        EXPECT_EQ(icon->y(), rowTop[l.Row]);
        EXPECT_GT(icon->y(), band->geometry().bottom());
    }
    EXPECT_LT(columnLeft[0], columnLeft[1]);
    EXPECT_LT(rowTop[0], rowTop[1]);
    EXPECT_LT(rowTop[1], rowTop[2]);

    QCheckBox* check = form.DontShowCheck();
    EXPECT_EQ(check->objectName(), "DontShowCheck");
    EXPECT_EQ(check->text(), "Don't show again");
    EXPECT_FALSE(check->accessibleName().isEmpty());
    EXPECT_LT(check->x(), 20);
    EXPECT_GT(check->y(), rowTop[2] + 32);
    EXPECT_LE(check->geometry().bottom(), 216);
}

TEST_F(WelcomeWindow, ShowsItselfOnceARunAndAgainWheneverAskedFor) {
    EXPECT_TRUE(
        AnswerModalWindow([this] { form.ShowWelcomeOnce(); }, [this](QWidget*) { PressEsc(); }));
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(
        AnswerModalWindow([this] { form.ShowWelcomeOnce(); }, [this](QWidget*) { PressEsc(); }))
        << "shown once in this run already";
    WhileShowing([this] { PressEsc(); });
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WelcomeWindow, ShowsCentredOverTheMainWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(60, 40, 600, 500);
    TBaseForm::SetMainForm(&mainWindow);
    WhileShowing([this] {
        EXPECT_EQ(form.geometry().center(), QRect(60, 40, 600, 500).center());
        PressEsc();
    });
}

TEST_F(WelcomeWindow, DontShowAgainIsTheOppositeOfShowWelcomeAndChangesItAtOnce) {
    for (const bool showWelcome : {true, false}) {
        SCOPED_TRACE(showWelcome);
        UseConfiguration(showWelcome, "");
        WhileShowing([&] {
            QCheckBox* check = form.DontShowCheck();
            EXPECT_EQ(check->isChecked(), !showWelcome);
            Click(check);
            EXPECT_EQ(check->isChecked(), showWelcome);
            EXPECT_EQ(ShowWelcome(), !showWelcome);
            Click(check);
            EXPECT_EQ(ShowWelcome(), showWelcome);
            Click(check);
            PressEsc();
        });
        EXPECT_EQ(ShowWelcome(), !showWelcome) << "the last click holds after closing";
    }
}

TEST_F(WelcomeWindow, EachLinkDoesItsPart) {
    struct TCase {
        int Link;
        QStringList Opened;
        QString HelpTopic;
        int OptionsRequests;
        bool StaysOpen;
    };
    const TCase cases[] = {
        {1, {}, {}, 0, false},
        {2, {"http://korvane.example"}, {}, 0, true},
        {3, {}, THelpWindow::kQuickTourTopic, 0, true},
        {4, {"http://korvane.example/phorum/list.php?f=4"}, {}, 0, true},
        {5, {}, THelpWindow::kStartTopic, 0, true},
        {6, {}, {}, 1, true},
    };
    // The mouse, the keyboard and a screen reader follow a link alike.
    const std::pair<const char*, std::function<void(TDaLinkLabel*)>> ways[] = {
        {"click",
         [](TDaLinkLabel* link) {
             Click(link);
         }},
        {"Space",
         [](TDaLinkLabel* link) {
             link->setFocus(Qt::TabFocusReason);
             QTest::keyClick(link, Qt::Key_Space);
         }},
        {"screen reader",
         [](TDaLinkLabel* link) {
             QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
             ASSERT_EQ(accessible->role(), QAccessible::Link);
             accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             QApplication::processEvents();
         }},
    };
    for (const auto& [way, follow] : ways) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(way) + " on link " + std::to_string(c.Link));
            shell.opened.clear();
            QSignalSpy help(&form, &TWelcomeForm::helpTopicRequested);
            QSignalSpy options(&form, &TWelcomeForm::optionsRequested);
            WhileShowing([&] {
                follow(form.DaLinkLabel(c.Link));
                EXPECT_EQ(form.isVisible(), c.StaysOpen);
                if (form.isVisible())
                    PressEsc();
            });
            EXPECT_EQ(shell.opened, c.Opened);
            EXPECT_EQ(help.size(), c.HelpTopic.isEmpty() ? 0 : 1);
            if (!help.isEmpty()) {
                EXPECT_EQ(help.first().first().toString(), c.HelpTopic);
            }
            EXPECT_EQ(options.size(), c.OptionsRequests);
        }
    }
}

TEST_F(WelcomeWindow, TheTabKeyReadsTheLinksRowByRowThenTheCheckBox) {
    WhileShowing([this] {
        ASSERT_TRUE(WaitForFocusIn(&form));
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int step = 0; step < 7; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(order,
                  (QStringList{"DaLinkLabel1", "DaLinkLabel2", "DaLinkLabel3", "DaLinkLabel4",
                               "DaLinkLabel6", "DaLinkLabel5", "DontShowCheck", "DaLinkLabel1"}));
        PressEsc();
    });
}

TEST_F(WelcomeWindow, WithoutASiteToGoToTheWebLinksAreGreyedAndDoNothing) {
    for (const QByteArray& webSite : {QByteArray(), QByteArray("korvane.example/elsewhere")}) {
        SCOPED_TRACE(webSite.toStdString());
        UseConfiguration(true, webSite);
        WhileShowing([this] {
            for (const int number : {2, 4}) {
                TDaLinkLabel* link = form.DaLinkLabel(number);
                EXPECT_FALSE(link->isEnabled());
                EXPECT_EQ(link->cursor().shape(), Qt::ArrowCursor);
                QTest::mouseMove(link);
                EXPECT_FALSE(link->font().underline()) << "a greyed link does not light up";
                EXPECT_EQ(link->palette().color(QPalette::Disabled, QPalette::WindowText),
                          QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
                Click(link);
            }
            for (const int number : {1, 3, 5, 6})
                EXPECT_TRUE(form.DaLinkLabel(number)->isEnabled());
            // Off the links again, so that the next showing starts with none
            // under the pointer.
            QTest::mouseMove(&form, QPoint(1, 1));
            PressEsc();
        });
        EXPECT_TRUE(shell.opened.isEmpty());
    }

    // A site set later brings them back at the next showing.
    UseConfiguration(true, "korvane.example");
    WhileShowing([this] {
        EXPECT_TRUE(form.DaLinkLabel(2)->isEnabled());
        EXPECT_EQ(form.DaLinkLabel(4)->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(form.DaLinkLabel(4)->TextColor(), QColor(0, 0, 128));
        PressEsc();
    });
}
