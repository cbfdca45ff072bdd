/*
 * Opens the about window modally and checks its layout, the ways to close it and when the logo
 * leads to the home page. The fixture feeds the site through the configuration text, and the
 * recording shell collects the addresses that would be opened, so the tests compare that list.
 * Each action run inside the modal window has to end by closing it.
 */
#include "data/DataFiles.h"
#include "support/ModalWindows.h"
#include "support/QtPrinters.h"
#include "support/RecordingShell.h"
#include "ui/dialogs/AboutF.h"
#include "util/Clock.h"
#include "widgets/BaseF.h"
#include "widgets/ClickLabel.h"
#include "widgets/DaColors.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AboutWindow : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the form exists before the site is
    // loaded and has to take it from the configuration later. Tests rely on the same order when
    // they change the site.
    AboutWindow() { UseWebSite("korvane.example"); }
    // The main window is set through a static call and so outlasts the fixture. The one a test
    // sets is a local widget, already destroyed by now, and the next test must not find a pointer
    // to it.
    ~AboutWindow() override { TBaseForm::SetMainForm(nullptr); }

    // The site goes into the XML unescaped, so it must not contain markup characters such as & or
    // <.
    void UseWebSite(const QByteArray& webSite) {
        files.Configuration().LoadFromText(
            ("<Data><Configuration><WebSite>" + webSite + "</WebSite></Configuration></Data>")
                .toStdString());
    }

    // Opens the window and runs `act` in it; `act` is to close it.
    void WhileShowing(const std::function<void()>& act) {
        WhileModal(
            form, [this] { form.ShowAbout(); }, act);
    }

    // The form is constructed from the files and the shell, so both must be declared before it.
    // They are then also destroyed after it.
    TDataFiles files{TDataPaths::InFolder(QDir::tempPath()), TClock::System()};
    TRecordingShell shell;
    TAboutForm form{files, shell};
};

} // namespace

TEST_F(AboutWindow, ShowsTheProductItsVersionAndItsMaker) {
    EXPECT_EQ(form.windowTitle(), "About");
    EXPECT_EQ(form.size(), QSize(329, 232));
    EXPECT_EQ(form.palette().color(QPalette::Window), SystemButtonFace());

    const QLabel* logo = form.Image1();
    EXPECT_EQ(logo->objectName(), "Image1");
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_EQ(logo->geometry().top(), 0);
    EXPECT_EQ(logo->width(), 329) << "across the top";

    const QLabel* version = form.Label1();
    EXPECT_EQ(version->text(), "Version 1.0");
    EXPECT_GT(version->y(), logo->geometry().bottom());
    // The integer division gives 164, so the label starts at 165 or further right.
    EXPECT_GT(version->x(), 329 / 2) << "on the right";
    // QRect::right() is the last column inside the rectangle, which is 328 in a window 329 wide.
    EXPECT_LE(version->geometry().right(), 328);

    EXPECT_EQ(form.LogoImage()->objectName(), "LogoImage");
    EXPECT_FALSE(form.LogoImage()->pixmap().isNull());
    EXPECT_FALSE(form.LogoImage()->accessibleName().isEmpty());
    EXPECT_EQ(form.OkButton()->text(), "&OK");
    EXPECT_TRUE(form.OkButton()->isDefault());
}

TEST_F(AboutWindow, ShowsCentredOverTheMainWindowAndClosesByOkEnterOrEsc) {
    QWidget mainWindow;
    // This window is never shown; only its geometry matters. The centre of 600 x 500 at (60, 40)
    // is (359, 289) in QRect's integer arithmetic, and both sides of the comparison below round
    // that way.
    mainWindow.setGeometry(60, 40, 600, 500);
    TBaseForm::SetMainForm(&mainWindow);
    const std::function<void()> answers[] = {
        [this] { QTest::mouseClick(form.OkButton(), Qt::LeftButton); },
        [this] { QTest::keyClick(&form, Qt::Key_Return); },
        [this] { QTest::keyClick(&form, Qt::Key_Escape); },
    };
    // The same form is opened three times, so this also shows that it can be shown again after
    // each way of closing.
    for (const auto& answer : answers) {
        WhileShowing([&] {
            EXPECT_EQ(form.geometry().center(), QRect(60, 40, 600, 500).center());
            answer();
            EXPECT_FALSE(form.isVisible());
        });
    }
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(AboutWindow, TheMakersLogoOpensTheHomePageWhileThereIsASite) {
    struct TCase {
        QByteArray WebSite;
        QStringList Opened;
    };
    const TCase cases[] = {
        {"korvane.example", {"http://korvane.example"}},
        {"127.0.0.1:8080", {"http://127.0.0.1:8080"}},
        {"", {}},
        {"korvane.example/elsewhere", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.WebSite.toStdString());
        UseWebSite(c.WebSite);
        // The shell is shared by all cases, so addresses from the previous one must go before the
        // lists are compared.
        shell.opened.clear();
        WhileShowing([&] {
            TClickLabel* logo = form.LogoImage();
            const bool site = !c.Opened.isEmpty();
            EXPECT_EQ(logo->isEnabled(), site);
            EXPECT_EQ(logo->cursor().shape(), site ? Qt::PointingHandCursor : Qt::ArrowCursor);
            // The click is sent to a disabled logo too, to prove that nothing is opened then. It
            // does not close the window, so Esc has to.
            QTest::mouseClick(logo, Qt::LeftButton);
            EXPECT_TRUE(form.isVisible()) << "the window stays open";
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        EXPECT_EQ(shell.opened, c.Opened);
    }
}

TEST_F(AboutWindow, TabLeadsFromOkToTheMakersLogoAndEnterFollowsIt) {
    UseWebSite("korvane.example");
    WhileShowing([&] {
        // The keys below go to the widget that has the focus, so the window must have received it
        // first.
        ASSERT_TRUE(WaitForFocusIn(&form));
        ASSERT_EQ(QApplication::focusWidget(), form.findChild<QWidget*>("OkButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form.LogoImage());
        // With the focus on the logo, Return belongs to the logo and not to the default OK button,
        // which would close the window.
        QTest::keyClick(form.LogoImage(), Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << "the window stays open";
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(shell.opened, QStringList{"http://korvane.example"});
}
