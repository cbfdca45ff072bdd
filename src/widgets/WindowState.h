#pragma once

#include <QRect>

class QWidget;

// Maximising that works for frameless windows also where no window manager
// runs: the window takes the work area itself and remembers the bounds it
// had before, so that restoring puts them back.
void SetMaximized(QWidget* window, bool maximized);
bool IsMaximized(const QWidget* window);
// The bounds of the normal state: those remembered while maximised,
// otherwise the window's geometry.
QRect NormalGeometry(const QWidget* window);
