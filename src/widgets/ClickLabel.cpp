#include "widgets/ClickLabel.h"

void TClickLabel::mousePressEvent(QMouseEvent* event) {
    clicks_.Press(event);
    QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (clicks_.Release(event, rect()))
        emit clicked();
}

void TClickLabel::enterEvent(QEnterEvent*) {
    emit hovered(true);
}

void TClickLabel::leaveEvent(QEvent*) {
    emit hovered(false);
}
