#include "widgets/DaGradientU.h"

#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"

#include <QPainter>

TDaGradient::TDaGradient(QWidget* parent)
    : QWidget(parent), colorStart_(SystemGradientActiveCaption()), colorEnd_(SystemButtonFace()) {}

void TDaGradient::SetColorStart(const QColor& color) {
    colorStart_ = color;
    update();
}

void TDaGradient::SetColorEnd(const QColor& color) {
    colorEnd_ = color;
    update();
}

void TDaGradient::SetIsHorizontal(bool isHorizontal) {
    isHorizontal_ = isHorizontal;
    update();
}

void TDaGradient::paintEvent(QPaintEvent*) {
    const int lineCount = isHorizontal_ ? width() : height();
    const TColor start = ToColorValue(colorStart_);
    const TColor end = ToColorValue(colorEnd_);
    QPainter painter(this);
    for (int line = 1; line <= lineCount; ++line) {
        const QColor color = ToQColor(GradientLineColor(start, end, lineCount, line));
        if (isHorizontal_)
            painter.fillRect(line - 1, 0, 1, height(), color);
        else
            painter.fillRect(0, line - 1, width(), 1, color);
    }
}
