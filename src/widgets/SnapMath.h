#pragma once

#include "util/WorkAreaMath.h"

#include <QPoint>
#include <QSize>

// Pulls one coordinate of a dragged window towards `target` once it comes
// nearer than `threshold`, and holds it there while `pull` collects how far
// the user has dragged beyond. Once the pull exceeds the threshold the
// coordinate jumps to where the mouse has taken it and holding ends.
void SnapEdge(int target, int& coordinate, int& pull, int threshold);

// One step of a window drag: the rectangle the window is about to take,
// with its edges stuck to the work area's edges where they come near. The
// right and bottom edges are handled through the left and top, after those,
// so they see the left and top as the first two steps left them. The size
// never changes.
TRect SnapRect(TRect proposed, const TRect& workArea, int threshold, int& horizontalPull,
               int& verticalPull);

// The outer part of a frameless window by which it can be resized: 5 pixels
// along every edge, 20 at the bottom-right corner grip.
enum class TBorderZone {
    None,
    TopLeft,
    TopRight,
    BottomRight,
    BottomLeft,
    Left,
    Top,
    Right,
    Bottom,
};

// The zone under the point (x, y) of a window of the given outer size; the
// first matching zone in the order of the enumeration wins.
TBorderZone BorderHitZone(int x, int y, int width, int height);

// The rectangle of a window resized from `start` by dragging the edges of
// `zone` by `delta`; the opposite edges stay put and the size stays within
// the window's limits.
TRect ResizeRect(const TRect& start, TBorderZone zone, QPoint delta, QSize minimumSize,
                 QSize maximumSize);
