#include "support/ProgramFixture.h"
#include "ui/main/MainActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// Help, the welcome window, About and the web links through the running
// program's own menus and keys.

namespace {

class ProgramHelp : public TProgramFixture {
protected:
    void Make(bool showWelcome, const QByteArray& site = {}) {
        QByteArray configuration = QuietConfiguration();
        if (showWelcome)
            configuration.replace("<ShowWelcome>0</ShowWelcome>", "<ShowWelcome>1</ShowWelcome>");
        if (!site.isEmpty())
            configuration.replace("<WebSite/>", "<WebSite>" + site + "</WebSite>");
        WriteConfiguration(configuration);
    }
    TWelcomeForm& Welcome() const { return windows->WelcomeForm(); }
};

TEST_F(ProgramHelp, TheWelcomeWindowComesOnceARunAfterTheMainWindowIsShown) {
    Make(true);
    int shown = 0;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == &Welcome()) {
            ++shown;
            EXPECT_TRUE(Main().isVisible()) << "the main window is on screen beneath it";
            QTest::keyClick(&Welcome(), Qt::Key_Escape);
        }
    });
    closer.start();
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1; }));
    Main().hide();
    Main().Actions()->OpenItem->trigger(); // back from the tray
    QTest::qWait(200);
    EXPECT_EQ(shown, 1) << "not again in the same run";
    Main().Actions()->WelcomeTBX->trigger();
    EXPECT_EQ(shown, 2) << "the Help menu shows it whenever asked";
}

TEST_F(ProgramHelp, F1OpensTheStartPageMaximisedAndQuickTourItsPage) {
    Make(false);
    // The pages beside the program, as the build puts them.
    QDir().mkpath(folder.Path("help"));
    for (const QString& page : QDir(SuppliedHelpFolder()).entryList(QDir::Files))
        QFile::copy(SuppliedHelpFolder() + "/" + page, folder.Path("help/" + page));
    Start();
    QTest::keyClick(&Main(), Qt::Key_F1);
    THelpWindow& help = windows->HelpWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }));
    EXPECT_TRUE(help.isMaximized());
    auto* browser = help.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->source().toString().endsWith("What_Is_Tasklume.htm"));
    Main().Actions()->QuickTourTBX->trigger();
    EXPECT_TRUE(browser->source().toString().endsWith("Quick_Tour.htm"));
}

TEST_F(ProgramHelp, TheWebLinksOpenTheSitesPagesAndAreDisabledWithoutASite) {
    Make(false);
    Start();
    {
        const TMainActions& a = *Main().Actions();
        for (QAction* link : {a.KorvaneWebTBX, a.TasklumeWebTBX, a.SupportTBX})
            EXPECT_FALSE(link->isEnabled()) << link->text().toStdString();
    }
    Quit();

    Make(false, "example.org:8080");
    Start();
    const TMainActions& b = *Main().Actions();
    b.KorvaneWebTBX->trigger();
    b.TasklumeWebTBX->trigger();
    b.SupportTBX->trigger();
    QWidget* logo = Child("MenuLogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->toolTip(), "Visit our site!");
    EXPECT_EQ(logo->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_EQ(shell->opened, (QStringList{"http://example.org:8080",
                                          "http://example.org:8080/Tasklume/product.php",
                                          "http://example.org:8080/phorum/list.php?f=4",
                                          "http://example.org:8080"}));
}

TEST_F(ProgramHelp, AboutComesFromTheHelpMenuAndTheTrayMenu) {
    Make(false);
    Start();
    EXPECT_EQ(CaptionOfModal([&] { Main().Actions()->AboutTBX->trigger(); }), "About");
    EXPECT_EQ(CaptionOfModal([&] { Main().Actions()->AboutItem->trigger(); }), "About");
}

} // namespace
