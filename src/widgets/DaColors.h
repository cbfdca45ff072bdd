#pragma once

#include "widgets/ColorMath.h"

#include <QColor>

QColor ToQColor(TColor color);
TColor ToColorValue(const QColor& color);

// The warm white behind the program's panels and several of its windows.
constexpr TColor kCream = MakeColor(255, 251, 240);

// The desktop colours the window designs refer to, resolved to real values.
// Those without a palette role are the classic desktop's standard values.
QColor SystemWindowColor();
QColor SystemButtonFace();
QColor SystemGradientActiveCaption();
QColor SystemActiveCaption();
QColor SystemInactiveCaptionText();
QColor SystemInactiveCaption();
