#include "widgets/SnapMath.h"

#include <algorithm>
#include <cstdlib>

void SnapEdge(int target, int& coordinate, int& pull, int threshold) {
    if (std::abs(target - coordinate) >= threshold)
        return;
    if (std::abs(pull) > threshold) {
        coordinate += pull;
        pull = 0;
    } else if (coordinate != target) {
        pull += coordinate - target;
        coordinate = target;
    }
}

TRect SnapRect(TRect proposed, const TRect& workArea, int threshold, int& horizontalPull,
               int& verticalPull) {
    const int width = proposed.Width();
    const int height = proposed.Height();
    SnapEdge(workArea.Left, proposed.Left, horizontalPull, threshold);
    SnapEdge(workArea.Top, proposed.Top, verticalPull, threshold);
    SnapEdge(workArea.Right - width, proposed.Left, horizontalPull, threshold);
    SnapEdge(workArea.Bottom - height, proposed.Top, verticalPull, threshold);
    proposed.Right = proposed.Left + width;
    proposed.Bottom = proposed.Top + height;
    return proposed;
}

TBorderZone BorderHitZone(int x, int y, int width, int height) {
    constexpr int edge = 5;
    constexpr int grip = 20;
    if (x < edge && y < edge)
        return TBorderZone::TopLeft;
    if (x > width - edge && y < edge)
        return TBorderZone::TopRight;
    if (x > width - grip && y > height - grip)
        return TBorderZone::BottomRight;
    if (x < edge && y > height - edge)
        return TBorderZone::BottomLeft;
    if (x < edge)
        return TBorderZone::Left;
    if (y < edge)
        return TBorderZone::Top;
    if (x > width - edge)
        return TBorderZone::Right;
    if (y > height - edge)
        return TBorderZone::Bottom;
    return TBorderZone::None;
}

namespace {

bool MovesLeft(TBorderZone zone) {
    return zone == TBorderZone::Left || zone == TBorderZone::TopLeft ||
           zone == TBorderZone::BottomLeft;
}

bool MovesRight(TBorderZone zone) {
    return zone == TBorderZone::Right || zone == TBorderZone::TopRight ||
           zone == TBorderZone::BottomRight;
}

bool MovesTop(TBorderZone zone) {
    return zone == TBorderZone::Top || zone == TBorderZone::TopLeft ||
           zone == TBorderZone::TopRight;
}

bool MovesBottom(TBorderZone zone) {
    return zone == TBorderZone::Bottom || zone == TBorderZone::BottomLeft ||
           zone == TBorderZone::BottomRight;
}

} // namespace

TRect ResizeRect(const TRect& start, TBorderZone zone, QPoint delta, QSize minimumSize,
                 QSize maximumSize) {
    TRect rect = start;
    if (MovesLeft(zone))
        rect.Left = std::clamp(start.Left + delta.x(), start.Right - maximumSize.width(),
                               start.Right - minimumSize.width());
    if (MovesRight(zone))
        rect.Right = std::clamp(start.Right + delta.x(), start.Left + minimumSize.width(),
                                start.Left + maximumSize.width());
    if (MovesTop(zone))
        rect.Top = std::clamp(start.Top + delta.y(), start.Bottom - maximumSize.height(),
                              start.Bottom - minimumSize.height());
    if (MovesBottom(zone))
        rect.Bottom = std::clamp(start.Bottom + delta.y(), start.Top + minimumSize.height(),
                                 start.Top + maximumSize.height());
    return rect;
}
