#include "widgets/DaRolloverU.h"

#include <QMouseEvent>
#include <QPainter>

TDaRollover::TDaRollover(QWidget* parent) : QWidget(parent) {
    resize(100, 100);
    ChoosePicture(normalPicture_);
}

void TDaRollover::SetNormalPicture(const QPixmap& picture) {
    normalPicture_ = picture;
    ChoosePicture(normalPicture_);
}

// Enabling or disabling does not choose again by itself: the disabled
// picture shows from the next pointer or button change on.
void TDaRollover::ChoosePicture(const QPixmap& requested) {
    if (!isEnabled() && disabledPicture_.width() > 0)
        currentPicture_ = disabledPicture_;
    else if (requested.width() == 0 && normalPicture_.width() > 0)
        currentPicture_ = normalPicture_;
    else
        currentPicture_ = requested;
    update();
}

void TDaRollover::paintEvent(QPaintEvent*) {
    if (currentPicture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, currentPicture_);
}

void TDaRollover::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    ChoosePicture(overPicture_);
}

void TDaRollover::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    ChoosePicture(normalPicture_);
}

void TDaRollover::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    event->accept();
    clicks_.Press(event);
    ChoosePicture(pushedPicture_);
}

void TDaRollover::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    event->accept();
    if (clicks_.Release(event, rect()))
        emit clicked();
    ChoosePicture(overPicture_);
}
