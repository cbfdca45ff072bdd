#pragma once

#include <QPoint>
#include <QSize>
#include <vector>

// A screen rectangle as the window code reasons about it: right and bottom
// lie just outside (width = Right - Left).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Moves `rect` (never resizes it) into `workArea`: right, bottom, left, top,
// in that order, so an oversized rectangle sticks to the left/top edge.
TRect FitRectToWorkArea(TRect rect, const TRect& workArea);

// Where a dialog of `dialog` size goes when centred over `main`, kept from
// running off the work area's right/bottom and never placed at a negative
// screen position.
QPoint CenteredPosition(const TRect& main, QSize dialog, const TRect& workArea);

// The opacity values (0 ... 255) a fade passes through, in order.
std::vector<int> FadeOutSteps();
std::vector<int> FadeInSteps();
