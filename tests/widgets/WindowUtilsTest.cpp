/*
 * Exercises the window helpers on a real, shown widget. The fixture logs the window's opacity
 * changes as 0-255 levels, which the fade tests compare with the helpers' own step lists; the
 * other tests compare rectangles.
 */
#include "widgets/WindowUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A shown top-level window that records every opacity it is given.
class WindowUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no frame, geometry() and the outer window rectangle coincide.
        window_.setWindowFlag(Qt::FramelessWindowHint);
        window_.setGeometry(100, 100, 300, 200);
        window_.show();
        // The native window exists only once the widget is shown, and the connection below needs
        // it.
        ASSERT_NE(window_.windowHandle(), nullptr);
        // Away from both ends of a fade, so that its first step is a change.
        window_.setWindowOpacity(0.5);
        QObject::connect(window_.windowHandle(), &QWindow::opacityChanged,
                         [this](qreal opacity) { opacities_.push_back(qRound(opacity * 255)); });
    }

    QWidget window_;
    std::vector<int> opacities_;
};

} // namespace

TEST_F(WindowUtilsTest, WorkAreaIsThePrimaryScreensAvailableArea) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const TRect area = WorkArea();
    // Sizes are compared because QRect::right() is left + width - 1, one less than TRect's Right.
    EXPECT_EQ(area.Left, available.left());
    EXPECT_EQ(area.Top, available.top());
    EXPECT_EQ(area.Width(), available.width());
    EXPECT_EQ(area.Height(), available.height());
}

TEST_F(WindowUtilsTest, FadeOutRunsThroughEveryStepThenHides) {
    FadeOutAndHide(&window_);
    EXPECT_EQ(opacities_, FadeOutSteps());
    EXPECT_FALSE(window_.isVisible());
    // Hiding leaves the opacity at the last fade level, 5, not restored to opaque.
    EXPECT_DOUBLE_EQ(window_.windowHandle()->opacity(), 5 / 255.0);
}

TEST_F(WindowUtilsTest, FadeInShowsFirstAndEndsOpaque) {
    FadeOutAndHide(&window_);
    opacities_.clear();
    bool visibleAtFirstStep = false;
    // Slots run in connection order, so the fixture has already logged the first level and the
    // size is 1 here.
    QObject::connect(window_.windowHandle(), &QWindow::opacityChanged, [&] {
        if (opacities_.size() == 1)
            visibleAtFirstStep = window_.isVisible();
    });

    ShowAndFadeIn(&window_);
    EXPECT_TRUE(visibleAtFirstStep);
    EXPECT_EQ(opacities_, FadeInSteps());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_DOUBLE_EQ(window_.windowOpacity(), 1.0);
}

TEST_F(WindowUtilsTest, KeepFormInWorkAreaBringsAnOffScreenWindowBack) {
    const TRect area = WorkArea();
    window_.setGeometry(area.Right + 500, area.Bottom + 40, 300, 200);
    KeepFormInWorkArea(&window_);
    // The window is pulled back just until its right and bottom edges touch the area's.
    EXPECT_EQ(window_.geometry(), QRect(area.Right - 300, area.Bottom - 200, 300, 200));

    window_.setGeometry(area.Left - 120, area.Top - 60, 300, 200);
    KeepFormInWorkArea(&window_);
    EXPECT_EQ(window_.geometry(), QRect(area.Left, area.Top, 300, 200));
}

TEST_F(WindowUtilsTest, CenterOverMainFormKeepsTheDialogsSize) {
    QWidget dialog;
    dialog.setWindowFlag(Qt::FramelessWindowHint);
    dialog.resize(100, 50);
    CenterOverMainForm(&window_, &dialog);
    // Centred: 100 + (300 - 100) / 2 = 200 and 100 + (200 - 50) / 2 = 175.
    EXPECT_EQ(dialog.geometry(), QRect(200, 175, 100, 50));

    // Bigger than the main window, which sits in the top-left corner.
    window_.setGeometry(0, 0, 200, 100);
    dialog.resize(400, 300);
    CenterOverMainForm(&window_, &dialog);
    // Plain centring would give (200 - 400) / 2 = -100 on both axes; the expected position is held
    // at 0, 0.
    EXPECT_EQ(dialog.geometry(), QRect(0, 0, 400, 300));
}
