#include "widgets/DaColors.h"

#include <QGuiApplication>
#include <QPalette>

QColor ToQColor(TColor color) {
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

TColor ToColorValue(const QColor& color) {
    return MakeColor(color.red(), color.green(), color.blue());
}

QColor SystemWindowColor() {
    return QGuiApplication::palette().color(QPalette::Base);
}

QColor SystemButtonFace() {
    return QGuiApplication::palette().color(QPalette::Button);
}

QColor SystemGradientActiveCaption() {
    return QColor(0xB9, 0xD1, 0xEA);
}

QColor SystemActiveCaption() {
    return QColor(0x99, 0xB4, 0xD1);
}

QColor SystemInactiveCaptionText() {
    return QColor(0x43, 0x4E, 0x54);
}

QColor SystemInactiveCaption() {
    return QColor(0xBF, 0xCD, 0xDB);
}
