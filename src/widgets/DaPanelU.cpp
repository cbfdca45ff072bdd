#include "widgets/DaPanelU.h"

#include "widgets/DaColors.h"

#include <QMouseEvent>
#include <QPainter>

TDaPanel::TDaPanel(QWidget* parent) : QWidget(parent), color_(SystemWindowColor()) {
    resize(120, 40);
}

void TDaPanel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TDaPanel::SetShowBorder(bool showBorder) {
    showBorder_ = showBorder;
    update();
}

void TDaPanel::SetBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

void TDaPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    if (!showBorder_)
        return;
    painter.setPen(borderColor_);
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void TDaPanel::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit mouseEntered(this);
}

void TDaPanel::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit mouseLeft(this);
}

void TDaPanel::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    emit mousePressed(event);
    if (clicks_.Press(event))
        event->accept();
}

void TDaPanel::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (clicks_.Release(event, rect())) {
        event->accept();
        emit clicked();
    }
}

void TDaPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
