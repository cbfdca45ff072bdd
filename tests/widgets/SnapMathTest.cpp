/*
 * Tests the pure geometry behind snapping and border resizing, with plain numbers and no window.
 * SnapEdge treats one coordinate against one target, and SnapRect applies it to the left, right,
 * top and bottom of a work area. The pulls are in-out values that the caller keeps between steps,
 * so the result of a step depends on those before it. BorderHitZone names the part of the border
 * under a point, and ResizeRect moves the edges that belong to such a zone.
 */
#include "widgets/SnapMath.h"

#include <gtest/gtest.h>
#include <ostream>

// Makes a failed comparison print the four edges; without it GoogleTest would show a rectangle as
// raw bytes.
static std::ostream& operator<<(std::ostream& out, const TRect& r) {
    return out << '(' << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ')';
}

namespace {

const TRect Screen{0, 0, 1024, 768};
constexpr int Threshold = 15;

// Right and bottom are the position plus the size, so a window touching the right of Screen has
// Right equal to 1024.
TRect At(int left, int top, int width = 200, int height = 100) {
    return {left, top, left + width, top + height};
}

} // namespace

TEST(SnapEdge, HoldsNearEdgesAndLetsGoAfterAPullBeyondTheThreshold) {
    struct Case {
        const char* what;
        int coordinate, pull;
        int snapped, pullAfter;
    };
    // Target 0, threshold 15.
    const Case cases[] = {
        {"far away", 20, 0, 20, 0},
        {"just near", 14, 0, 0, 14},
        {"exactly the threshold away is not near", 15, 0, 15, 0},
        {"near from the other side", -14, 0, 0, -14},
        {"already at the edge", 0, 0, 0, 0},
        {"held: pulling on collects", 3, 14, 0, 17},
        {"held: a pull of exactly the threshold still holds", 0, 15, 0, 15},
        {"released: jumps to where the mouse took it", 5, 17, 22, 0},
        {"released by a negative pull", -2, -16, -18, 0},
        {"a pull only counts while near", 20, 17, 20, 17},
    };
    // At a distance of the threshold or more, both values stay. Nearer, a pull of at most 15
    // either way holds the coordinate at the target and adds the distance: 3 with pull 14 gives 0
    // and 17. A larger pull releases: 5 with pull 17 gives 22 and 0.
    for (const Case& c : cases) {
        int coordinate = c.coordinate;
        int pull = c.pull;
        SnapEdge(0, coordinate, pull, Threshold);
        EXPECT_EQ(coordinate, c.snapped) << c.what;
        EXPECT_EQ(pull, c.pullAfter) << c.what;
    }
}

TEST(SnapRect, ADragTowardsTheLeftEdgeSticksThenLetsGo) {
    int horizontalPull = 0;
    int verticalPull = 0;
    // Both pulls live outside the lambda and carry over from call to call, as they do during a
    // drag.
    const auto step = [&](int left) {
        return SnapRect(At(left, 300), Screen, Threshold, horizontalPull, verticalPull);
    };
    EXPECT_EQ(step(20), At(20, 300));
    EXPECT_EQ(step(14), At(0, 300));
    EXPECT_EQ(horizontalPull, 14);
    EXPECT_EQ(step(3), At(0, 300));
    EXPECT_EQ(horizontalPull, 17);
    EXPECT_EQ(step(5), At(22, 300));
    EXPECT_EQ(horizontalPull, 0);
    // The top at 300 and the bottom at 400 are far from both horizontal edges, so no vertical pull
    // builds up.
    EXPECT_EQ(verticalPull, 0);
}

TEST(SnapRect, SnapsTheRightAndBottomEdgesThroughTheLeftAndTop) {
    int horizontalPull = 0;
    int verticalPull = 0;
    // Right edge at 1014, bottom at 760: both within 15 of the work area's.
    const TRect snapped = SnapRect(At(814, 660), Screen, Threshold, horizontalPull, verticalPull);
    // The right edge becomes a target for the left: 1024 - 200 = 824, and 814 is 10 short of it,
    // hence the pull of -10. Likewise 768 - 100 = 668 for the top, with 660 - 668 = -8.
    EXPECT_EQ(snapped, At(824, 668));
    EXPECT_EQ(horizontalPull, -10);
    EXPECT_EQ(verticalPull, -8);
}

TEST(SnapRect, FollowsAWorkAreaAwayFromTheOrigin) {
    const TRect panelOnTop{0, 30, 1024, 768};
    int horizontalPull = 0;
    int verticalPull = 0;
    EXPECT_EQ(SnapRect(At(300, 40), panelOnTop, Threshold, horizontalPull, verticalPull),
              At(300, 30));
    // Distance is measured from the work area's own top: 40 - 30 = 10, which is below the
    // threshold.
    EXPECT_EQ(verticalPull, 10);
}

TEST(SnapRect, AWindowWiderThanTheWorkAreaSeesTheLeftEdgeFirst) {
    // 1030 wide on a 1024 wide work area: the left step puts the left at 0,
    // then the right step (target -6) sees that new left and moves it on.
    int horizontalPull = 0;
    int verticalPull = 0;
    const TRect snapped =
        SnapRect(At(4, 300, 1030), Screen, Threshold, horizontalPull, verticalPull);
    EXPECT_EQ(snapped, At(-6, 300, 1030));
    // Left and right share one pull, so the 4 from the first step and the 6 from the second add
    // up.
    EXPECT_EQ(horizontalPull, 4 + 6);
}

TEST(SnapRect, NeverChangesTheSize) {
    // Both pulls start beyond the threshold. The left at 3 is near, so it is released to 3 + 16 =
    // 19; the top at 760 is far from 0 and from 768 - 123 = 645, so it stays.
    int horizontalPull = 16;
    int verticalPull = -16;
    const TRect snapped =
        SnapRect(At(3, 760, 321, 123), Screen, Threshold, horizontalPull, verticalPull);
    EXPECT_EQ(snapped.Width(), 321);
    EXPECT_EQ(snapped.Height(), 123);
}

TEST(BorderHitZone, FirstMatchingZoneDecides) {
    constexpr int Wd = 300;
    constexpr int Ht = 200;
    struct Case {
        int x, y;
        TBorderZone zone;
    };
    // Edges are 4 pixels deep, counted inclusively, so 4 hits and 5 misses. The bottom right grip
    // is larger: in 300 x 200, (281, 181) is in it, but (280, 190) is not. The grip is matched
    // before the right and bottom edges that it overlaps.
    const Case cases[] = {
        {0, 0, TBorderZone::TopLeft},
        {4, 4, TBorderZone::TopLeft},
        {Wd - 4, 4, TBorderZone::TopRight},
        {Wd - 10, Ht - 10, TBorderZone::BottomRight},
        {Wd - 19, Ht - 19, TBorderZone::BottomRight},
        {Wd - 20, Ht - 4, TBorderZone::Bottom},
        {Wd - 20, Ht - 10, TBorderZone::None},
        {Wd - 2, Ht - 20, TBorderZone::Right},
        {4, Ht - 4, TBorderZone::BottomLeft},
        {4, Ht / 2, TBorderZone::Left},
        {5, Ht / 2, TBorderZone::None},
        {Wd / 2, 4, TBorderZone::Top},
        {Wd / 2, 5, TBorderZone::None},
        {Wd - 4, Ht / 2, TBorderZone::Right},
        {Wd - 5, Ht / 2, TBorderZone::None},
        {Wd / 2, Ht - 4, TBorderZone::Bottom},
        {Wd - 10, Ht / 2, TBorderZone::None},
        {Wd / 2, Ht / 2, TBorderZone::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BorderHitZone(c.x, c.y, Wd, Ht), c.zone) << "at " << c.x << ", " << c.y;
}

TEST(ResizeRect, MovesTheGrabbedEdgesWithinTheSizeLimits) {
    const TRect start{100, 100, 400, 300};
    const QSize minimum(200, 150);
    const QSize maximum(500, 400);
    struct Case {
        const char* what;
        TBorderZone zone;
        QPoint delta;
        TRect resized;
    };
    // Limits apply to the size, and the edge opposite the grabbed one stays put. Dragging the left
    // edge by 150 would leave a width of 150, so 200 is used and the left becomes 400 - 200 = 200.
    // The top stops at 300 - 400 = -100, so a negative position is allowed.
    const Case cases[] = {
        {"bottom-right grows", TBorderZone::BottomRight, {30, 20}, {100, 100, 430, 320}},
        {"bottom-right stops at the minimum",
         TBorderZone::BottomRight,
         {-250, -250},
         {100, 100, 300, 250}},
        {"bottom-right stops at the maximum",
         TBorderZone::BottomRight,
         {900, 900},
         {100, 100, 600, 500}},
        {"left edge keeps the right edge", TBorderZone::Left, {-40, 25}, {60, 100, 400, 300}},
        {"left edge stops at the minimum", TBorderZone::Left, {150, 0}, {200, 100, 400, 300}},
        {"top-left", TBorderZone::TopLeft, {10, -10}, {110, 90, 400, 300}},
        {"top edge stops at the maximum", TBorderZone::Top, {0, -300}, {100, -100, 400, 300}},
        {"top-right", TBorderZone::TopRight, {5, 5}, {100, 105, 405, 300}},
        {"bottom-left", TBorderZone::BottomLeft, {5, 5}, {105, 100, 400, 305}},
        {"bottom edge ignores sideways moves", TBorderZone::Bottom, {70, 5}, {100, 100, 400, 305}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeRect(start, c.zone, c.delta, minimum, maximum), c.resized) << c.what;
}
