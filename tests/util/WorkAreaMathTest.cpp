/*
 * Checks the arithmetic that places windows on a screen and the opacity steps for fading them. One
 * function moves a rectangle into a work area, and another centres a dialog over the main window.
 * Both work on plain numbers, so the expected results can be worked out by hand without a window.
 */
#include "util/WorkAreaMath.h"

#include <gtest/gtest.h>
#include <ostream>

// Lets a failed comparison print the four edges. GoogleTest finds it by argument-dependent lookup,
// which would miss it inside the unnamed namespace below.
static std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << '(' << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ')';
}

namespace {

// A 1280 x 1024 screen with a 30-pixel panel along the top.
const TRect WorkArea{0, 30, 1280, 1024};

} // namespace

TEST(FitRectToWorkArea, MovesTheRectangleInsideWithoutResizingIt) {
    struct Case {
        const char* what;
        TRect rect;
        TRect fitted;
    };
    // The size is kept and only the position changes: a width of 400 against the right edge 1280
    // gives a left edge of 880. If the rectangle is too large, the left and top edges win. At 1400
    // wide, right alignment would put the left edge at -120, so it starts at 0 and runs over on
    // the right.
    const Case cases[] = {
        {"inside", {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"touching every edge", {0, 30, 1280, 1024}, {0, 30, 1280, 1024}},
        {"50 over the right edge", {930, 100, 1330, 400}, {880, 100, 1280, 400}},
        {"over the bottom edge", {100, 900, 500, 1100}, {100, 824, 500, 1024}},
        {"left of the left edge", {-40, 100, 360, 400}, {0, 100, 400, 400}},
        {"under the panel", {100, 10, 500, 310}, {100, 30, 500, 330}},
        {"past the bottom-right corner", {2000, 2000, 2400, 2300}, {880, 724, 1280, 1024}},
        {"past the top-left corner", {-500, -500, -100, -200}, {0, 30, 400, 330}},
        {"wider than the work area", {100, 100, 1500, 400}, {0, 100, 1400, 400}},
        {"taller than the work area", {100, 0, 500, 1200}, {100, 30, 500, 1230}},
        {"larger both ways, far off", {3000, 3000, 4500, 4200}, {0, 30, 1500, 1230}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectToWorkArea(c.rect, WorkArea), c.fitted) << c.what;
}

TEST(FitRectToWorkArea, FollowsAWorkAreaAwayFromTheOrigin) {
    // The left limit here is 1920, so code that took 0 for the left edge would leave the first
    // rectangle on the other screen.
    const TRect secondScreen{1920, 0, 3840, 1040};
    EXPECT_EQ(FitRectToWorkArea({100, 100, 500, 400}, secondScreen), (TRect{1920, 100, 2320, 400}));
    EXPECT_EQ(FitRectToWorkArea({3700, 1000, 4000, 1100}, secondScreen),
              (TRect{3540, 940, 3840, 1040}));
}

TEST(CenteredPosition, CentresOverTheMainWindowAndKeepsOnScreen) {
    struct Case {
        const char* what;
        TRect main;
        QSize dialog;
        QPoint position;
    };
    // The position is the main window's corner plus half the size difference: 100 + (800 - 400) /
    // 2 = 300. With a negative odd difference, (301 - 404) / 2 truncates to -51 and gives 49,
    // where rounding down would give 48. Clamping follows: 1000 + (280 - 500) / 2 = 890 is pulled
    // back to 1280 - 500 = 780.
    const Case cases[] = {
        {"centred", {100, 100, 900, 700}, {400, 300}, {300, 250}},
        {"odd differences truncate", {100, 100, 901, 701}, {400, 300}, {300, 250}},
        {"negative odd difference truncates toward zero",
         {100, 100, 401, 301},
         {404, 306},
         {49, 48}},
        {"pushed back from the right edge", {1000, 100, 1280, 500}, {500, 200}, {780, 200}},
        {"pushed up from the bottom edge", {100, 900, 500, 1024}, {300, 400}, {150, 624}},
        {"larger than main near the top-left corner", {0, 0, 200, 150}, {600, 400}, {0, 0}},
        {"main off the left edge", {-800, 200, -200, 600}, {300, 200}, {0, 300}},
        // The top clamp is the screen origin, not the panel's edge.
        {"clamped to the screen's top, under the panel", {100, 30, 500, 130}, {300, 200}, {150, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CenteredPosition(c.main, c.dialog, WorkArea), c.position) << c.what;
}

TEST(Fades, FadeOutRunsFrom255DownTo5InStepsOfTen) {
    const std::vector<int> steps = FadeOutSteps();
    // From 255 down to 5 there are 25 steps of ten, which makes 26 values.
    ASSERT_EQ(steps.size(), 26u);
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], 255 - 10 * static_cast<int>(i));
    EXPECT_EQ(steps.back(), 5);
}

TEST(Fades, FadeInRunsFromZeroTo240ThenEndsOpaque) {
    const std::vector<int> steps = FadeInSteps();
    ASSERT_EQ(steps.size(), 26u);
    // The last value is left out because it breaks the pattern, jumping by 15 from 240 to 255.
    // Without that jump the window would stay slightly transparent.
    for (size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_EQ(steps[i], 10 * static_cast<int>(i));
    EXPECT_EQ(steps[24], 240);
    EXPECT_EQ(steps.back(), 255);
}
