#pragma once

#include "system/WindowPlacement.h"

// Keeps a window's placement per user under "<product key>\FormPosition"
// of the user's settings (QSettings: a file under ~/.config here, the
// registry on Windows).
//
// Size and state are applied only when width, height and the maximised
// flag are all stored; the position only when both left and top are.
class TFormPos final : public TWindowPlacement {
public:
    void RestorePlacement(const QString& productKey, QWidget* window) override;
    void SavePlacement(const QString& productKey, QWidget* window, bool savePosition) override;
};
