#pragma once

#include "util/WorkAreaMath.h"
#include "widgets/SnapMath.h"

#include <QObject>
#include <QPoint>
#include <deque>

class QMouseEvent;
class QWidget;

// Gives a frameless window two things it lacks: while the program drags it,
// its edges stick to the work area's edges when they come near and let go
// once the user pulls far enough; and, when CanResize is on, it can be
// resized by its outer 5 pixels (20 at the bottom-right grip).
//
// X11 tells a window nothing before it moves, so the program moves its
// frameless windows itself: a title area calls BeginMove on a left-button
// press, and every mouse move then proposes a rectangle that is snapped
// before the window takes it. The component watches the mouse events of
// every widget of its window, because child widgets cover the border.
class TDaStickyForm final : public QObject {
    Q_OBJECT

public:
    // Raises TError when the owner already has one, or is missing or not a
    // top-level window.
    explicit TDaStickyForm(QWidget* owner);
    ~TDaStickyForm() override;
    TDaStickyForm(const TDaStickyForm&) = delete;
    TDaStickyForm& operator=(const TDaStickyForm&) = delete;

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    int Threshold() const { return threshold_; }
    void SetThreshold(int threshold) { threshold_ = threshold; }
    // Kept with the window's settings; nothing consults it.
    bool AllowToLeaveScreen() const { return allowToLeaveScreen_; }
    void SetAllowToLeaveScreen(bool allow) { allowToLeaveScreen_ = allow; }
    bool CanResize() const { return canResize_; }
    void SetCanResize(bool canResize);

    // How far the user has dragged the window beyond the vertical
    // (horizontal) edge it is held at.
    int HorizontalPull() const { return horizontalPull_; }
    int VerticalPull() const { return verticalPull_; }

    // Where the window system places the windows (a Wayland compositor),
    // a move is handed to it, without snapping. Set once for the session.
    static void SetMovesByWindowSystem(bool bySystem) { movesByWindowSystem_ = bySystem; }

    // Moves the window with the mouse from a left-button press at
    // `globalPress` until the button is released. Unlike a move the window
    // manager makes, this keeps the pulls, so a pull left over from the
    // previous drag counts towards the next snap.
    void BeginMove(QPoint globalPress);
    bool IsMoving() const { return moving_; }
    bool IsResizing() const { return resizeZone_ != TBorderZone::None; }

    // One step of a move: the window takes `proposed` (snapped while Active);
    // returns the rectangle it took.
    TRect ProposeMove(TRect proposed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* CheckedOwner(QWidget* owner);

    bool IsOwnersWidget(const QObject* object) const;
    bool IsOwnersWindow(const QObject* object) const;
    bool HandleWidgetMouse(QMouseEvent* event);
    void FollowMouse(QPoint globalPos);
    void EndDrags();

    bool ResizeAllowed() const;
    TBorderZone ZoneAt(QPoint globalPos) const;
    bool BeginResize(QPoint globalPos);
    void FollowResize(QPoint globalPos);
    void UpdateZoneCursor(QPoint globalPos);
    void HideZoneCursor();

    void TakeRect(const TRect& rect);
    void RememberRequestedPosition(QPoint position);
    void NoteWindowMoved();

    static inline bool movesByWindowSystem_ = false;

    QWidget* owner_ = nullptr;
    bool active_ = true;
    int threshold_ = 30;
    bool allowToLeaveScreen_ = true;
    bool canResize_ = false;
    int horizontalPull_ = 0;
    int verticalPull_ = 0;

    bool moving_ = false;
    QPoint lastMousePos_;
    TBorderZone resizeZone_ = TBorderZone::None;
    QPoint resizeStartPos_;
    TRect resizeStartRect_;
    bool zoneCursorShown_ = false;
    // Positions the program gave the window, which the window system may
    // still report back late.
    std::deque<QPoint> requestedPositions_;
};
