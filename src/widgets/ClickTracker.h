#pragma once

#include <QMouseEvent>
#include <QRect>

// Tells a click from a press and a release: the left button goes down on
// a control and comes up over it again.
class TClickTracker {
public:
    // Notes a press; true when it is the left button's.
    bool Press(const QMouseEvent* event) {
        pressed_ = event->button() == Qt::LeftButton;
        return pressed_;
    }
    // True when this release completes a click inside `area`.
    bool Release(const QMouseEvent* event, const QRect& area) {
        if (event->button() != Qt::LeftButton)
            return false;
        const bool click = pressed_ && area.contains(event->position().toPoint());
        pressed_ = false;
        return click;
    }

private:
    bool pressed_ = false;
};
