#pragma once

#include <QString>

class QWidget;

// Keeps a window's placement (maximised or not, size and position of the
// normal state) per user under "<product key>\FormPosition" of the user's
// settings, so that the window reopens where it was left.
class TFormPos {
public:
    // Applies what was stored, then keeps the window inside the work area.
    // Size and state are applied only when width, height and the maximised
    // flag are all stored; the position only when both left and top are.
    static void RestorePlacement(const QString& productKey, QWidget* window);
    // Stores state and size, and the position when `savePosition` is set.
    // A maximised window is returned to its normal state first.
    static void SavePlacement(const QString& productKey, QWidget* window, bool savePosition);
};
