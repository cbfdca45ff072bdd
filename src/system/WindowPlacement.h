#pragma once

#include <QString>

class QWidget;

// Keeps where a window was left (maximised or not, the size and position
// of its normal state) per user and outside the data files, so that the
// window reopens there.
class TWindowPlacement {
public:
    virtual ~TWindowPlacement() = default;

    // Whether the program may set where its windows stand. A Wayland
    // compositor places every window itself: there the saved place, edge
    // snapping and the program's own moves of its frameless windows are off.
    virtual bool CanPlaceWindows() const { return true; }

    // Applies what was stored under `productKey`, then keeps the window
    // inside the work area.
    virtual void RestorePlacement(const QString& productKey, QWidget* window) = 0;
    // Stores state and size, and the position when `savePosition` is set.
    // A maximised window is returned to its normal state first.
    virtual void SavePlacement(const QString& productKey, QWidget* window, bool savePosition) = 0;
};
