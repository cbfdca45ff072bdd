#pragma once

#include "widgets/ClickTracker.h"

#include <QLabel>

// A label, text or picture, that reports clicks and the pointer entering
// and leaving it.
class TClickLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();
    void hovered(bool over);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TClickTracker clicks_;
};
