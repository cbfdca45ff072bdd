#include "ui/main/MenuTheme.h"

#include "ui/common/Pictures.h"
#include "util/OsVersion.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(MenuTheme, NameFollowsTheOperatingSystemVersion) {
    struct TCase {
        uint32_t Major;
        uint32_t Minor;
        QString Theme;
    };
    const TCase cases[] = {
        {5, 0, OfficeXPMenuTheme},  {5, 1, DefaultMenuTheme},  {5, 2, DefaultMenuTheme},
        {6, 1, OfficeXPMenuTheme},  {6, 0, OfficeXPMenuTheme}, {4, 0, OfficeXPMenuTheme},
        {4, 10, OfficeXPMenuTheme},
    };
    for (const TCase& c : cases) {
        TOsVersionInfo version;
        version.MajorVersion = c.Major;
        version.MinorVersion = c.Minor;
        EXPECT_EQ(MenuThemeName(version), c.Theme) << c.Major << "." << c.Minor;
    }
}

TEST(MenuTheme, TheTwoLooksHaveTheirOwnStyleSheets) {
    EXPECT_NE(MenuThemeStyleSheet(DefaultMenuTheme), MenuThemeStyleSheet(OfficeXPMenuTheme));
    EXPECT_EQ(MenuThemeStyleSheet(QStringLiteral("Unknown")),
              MenuThemeStyleSheet(DefaultMenuTheme));
}

namespace {

// A window laid out like the main window: a panel with the menu bar and the
// toolbar, and a context menu that hangs on the window itself.
class MenuThemeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(panel_);
        auto* panelLayout = new QVBoxLayout(panel_);
        panelLayout->addWidget(menuBar_);
        panelLayout->addWidget(toolBar_);
        tools_ = menuBar_->addMenu(QStringLiteral("&Tools"));
        tools_->addAction(QStringLiteral("&Find..."));
        toolBar_->addAction(Pictures::ToolbarIcon(Pictures::ToolbarPicture::Find),
                            QStringLiteral("Find"));
        context_->addAction(QStringLiteral("&Open"));
        window_.resize(300, 200);
    }

    QImage Grab(QWidget* widget) {
        widget->ensurePolished();
        return widget->grab().toImage();
    }

    QWidget window_;
    QWidget* panel_ = new QWidget(&window_);
    QMenuBar* menuBar_ = new QMenuBar(panel_);
    QToolBar* toolBar_ = new QToolBar(panel_);
    QMenu* tools_ = nullptr;
    QMenu* context_ = new QMenu(&window_);
};

QStringList styleSheetWarnings;

void CollectStyleSheetWarnings(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("style sheet"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        styleSheetWarnings << message;
}

} // namespace

TEST_F(MenuThemeWindowTest, BothLooksParseAndLookDifferent) {
    QList<QImage> menuBars;
    QList<QImage> menus;
    styleSheetWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectStyleSheetWarnings);
    for (const QString& theme : {DefaultMenuTheme, OfficeXPMenuTheme}) {
        ApplyMenuTheme(theme, panel_);
        menuBars << Grab(menuBar_);
        menus << Grab(tools_);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(styleSheetWarnings.isEmpty()) << styleSheetWarnings.join('\n').toStdString();
    EXPECT_NE(menuBars[0], menuBars[1]);
    EXPECT_NE(menus[0], menus[1]);
}

TEST_F(MenuThemeWindowTest, MenusOutsideThePanelGetTheLookToo) {
    ApplyMenuTheme(OfficeXPMenuTheme, panel_);
    EXPECT_EQ(panel_->styleSheet(), MenuThemeStyleSheet(OfficeXPMenuTheme));
    EXPECT_EQ(context_->styleSheet(), MenuThemeStyleSheet(OfficeXPMenuTheme));
}

TEST_F(MenuThemeWindowTest, MenusKnowWhetherTheyHaveAnIconColumnAsEntriesChange) {
    ApplyMenuTheme(OfficeXPMenuTheme, panel_);
    EXPECT_FALSE(tools_->property("iconColumn").toBool());

    // A submenu made after the look was applied, then given an icon.
    QMenu* sortBy = tools_->addMenu(QStringLiteral("Sort By"));
    QAction* subject = sortBy->addAction(QStringLiteral("Subject"));
    EXPECT_FALSE(sortBy->property("iconColumn").toBool());
    subject->setIcon(Pictures::TaskIcon(Pictures::FirstCategoryIcon));
    EXPECT_TRUE(sortBy->property("iconColumn").toBool());

    QAction* fullScreen = tools_->addAction(QStringLiteral("Full Screen"));
    fullScreen->setCheckable(true);
    EXPECT_TRUE(tools_->property("iconColumn").toBool());
    tools_->removeAction(fullScreen);
    EXPECT_FALSE(tools_->property("iconColumn").toBool());
}
