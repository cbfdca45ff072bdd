#include "widgets/DaStickyFormU.h"

#include "util/Error.h"
#include "widgets/WindowUtils.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// A window is never made smaller than its corner grip, so it can always be
// grabbed again.
const QSize SmallestResizedSize(20, 20);
constexpr std::size_t RememberedPositions = 64;

Qt::CursorShape CursorFor(TBorderZone zone) {
    switch (zone) {
    case TBorderZone::TopLeft:
    case TBorderZone::BottomRight:
        return Qt::SizeFDiagCursor;
    case TBorderZone::TopRight:
    case TBorderZone::BottomLeft:
        return Qt::SizeBDiagCursor;
    case TBorderZone::Left:
    case TBorderZone::Right:
        return Qt::SizeHorCursor;
    case TBorderZone::Top:
    case TBorderZone::Bottom:
        return Qt::SizeVerCursor;
    case TBorderZone::None:
        break;
    }
    return Qt::ArrowCursor;
}

bool IsMouseEvent(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

TDaStickyForm::TDaStickyForm(QWidget* owner) : QObject(CheckedOwner(owner)), owner_(owner) {
    qApp->installEventFilter(this);
}

TDaStickyForm::~TDaStickyForm() {
    HideZoneCursor();
    qApp->removeEventFilter(this);
}

QWidget* TDaStickyForm::CheckedOwner(QWidget* owner) {
    if (owner && owner->findChild<TDaStickyForm*>(QString(), Qt::FindDirectChildrenOnly))
        throw TError(QStringLiteral("Only one instance allowed for TStickyForm!"));
    if (!owner || !owner->isWindow())
        throw TError(QStringLiteral("Owner of TStickyForm component must be a form"));
    return owner;
}

void TDaStickyForm::SetCanResize(bool canResize) {
    canResize_ = canResize;
    if (!canResize_)
        HideZoneCursor();
}

void TDaStickyForm::BeginMove(QPoint globalPress) {
    if (movesByWindowSystem_ && owner_->windowHandle()) {
        owner_->windowHandle()->startSystemMove();
        return;
    }
    moving_ = true;
    lastMousePos_ = globalPress;
}

TRect TDaStickyForm::ProposeMove(TRect proposed) {
    if (active_)
        proposed = SnapRect(proposed, WorkArea(), threshold_, horizontalPull_, verticalPull_);
    TakeRect(proposed);
    return proposed;
}

bool TDaStickyForm::eventFilter(QObject* watched, QEvent* event) {
    if (IsMouseEvent(event)) {
        if (IsOwnersWidget(watched))
            return HandleWidgetMouse(static_cast<QMouseEvent*>(event));
        // Widgets see pointer moves without a button only when they track
        // the mouse; their window sees every one.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (IsOwnersWindow(watched) && event->type() == QEvent::MouseMove &&
            mouse->buttons() == Qt::NoButton && !IsResizing())
            UpdateZoneCursor(mouse->globalPosition().toPoint());
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
        if (watched != owner_)
            break;
        // Moves the program makes arrive at once; the window system's
        // reports come later, marked spontaneous.
        if (event->spontaneous())
            NoteWindowMoved();
        else
            RememberRequestedPosition(owner_->pos());
        break;
    case QEvent::Leave:
        if ((watched == owner_ || IsOwnersWindow(watched)) && !IsResizing())
            HideZoneCursor();
        break;
    case QEvent::Hide:
        if (watched == owner_)
            EndDrags();
        break;
    default:
        break;
    }
    return false;
}

bool TDaStickyForm::IsOwnersWidget(const QObject* object) const {
    return object->isWidgetType() && static_cast<const QWidget*>(object)->window() == owner_;
}

bool TDaStickyForm::IsOwnersWindow(const QObject* object) const {
    return object->isWindowType() && object == owner_->windowHandle();
}

// A mouse event reaches the widget under the pointer first and then, while
// ignored, each parent in turn; the steps below therefore tolerate seeing one
// event more than once.
bool TDaStickyForm::HandleWidgetMouse(QMouseEvent* event) {
    const QPoint globalPos = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (IsResizing())
            return true;
        return event->button() == Qt::LeftButton && BeginResize(globalPos);
    case QEvent::MouseButtonDblClick:
        return IsResizing();
    case QEvent::MouseMove:
        if (IsResizing()) {
            FollowResize(globalPos);
            return true;
        }
        if (moving_) {
            if (event->buttons() & Qt::LeftButton)
                FollowMouse(globalPos);
            else
                moving_ = false;
        } else if (event->buttons() == Qt::NoButton) {
            UpdateZoneCursor(globalPos);
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton)
            return IsResizing();
        moving_ = false;
        if (IsResizing()) {
            resizeZone_ = TBorderZone::None;
            UpdateZoneCursor(globalPos);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TDaStickyForm::FollowMouse(QPoint globalPos) {
    const QPoint delta = globalPos - lastMousePos_;
    // The same pointer position again (an event passed on to a parent, say)
    // is no move at all, and must not count as another snap step.
    if (delta.isNull())
        return;
    lastMousePos_ = globalPos;
    TRect proposed = WindowRect(owner_);
    proposed.Left += delta.x();
    proposed.Right += delta.x();
    proposed.Top += delta.y();
    proposed.Bottom += delta.y();
    ProposeMove(proposed);
}

void TDaStickyForm::EndDrags() {
    moving_ = false;
    resizeZone_ = TBorderZone::None;
    HideZoneCursor();
}

bool TDaStickyForm::ResizeAllowed() const {
    constexpr Qt::WindowStates notNormal =
        Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    return canResize_ && !(owner_->windowState() & notNormal);
}

TBorderZone TDaStickyForm::ZoneAt(QPoint globalPos) const {
    const QPoint local = globalPos - owner_->geometry().topLeft();
    return BorderHitZone(local.x(), local.y(), owner_->width(), owner_->height());
}

bool TDaStickyForm::BeginResize(QPoint globalPos) {
    const TBorderZone zone = ResizeAllowed() ? ZoneAt(globalPos) : TBorderZone::None;
    if (zone == TBorderZone::None)
        return false;
    moving_ = false;
    resizeZone_ = zone;
    resizeStartPos_ = globalPos;
    resizeStartRect_ = WindowRect(owner_);
    return true;
}

void TDaStickyForm::FollowResize(QPoint globalPos) {
    const QSize minimum = owner_->minimumSize().expandedTo(SmallestResizedSize);
    TakeRect(ResizeRect(resizeStartRect_, resizeZone_, globalPos - resizeStartPos_, minimum,
                        owner_->maximumSize()));
}

void TDaStickyForm::UpdateZoneCursor(QPoint globalPos) {
    const TBorderZone zone = ResizeAllowed() ? ZoneAt(globalPos) : TBorderZone::None;
    if (zone == TBorderZone::None) {
        HideZoneCursor();
        return;
    }
    // An application-wide cursor rather than the window's own: the widget
    // under the pointer would replace the window's as soon as it is entered,
    // and removing this one brings back exactly that widget's cursor.
    const QCursor cursor(CursorFor(zone));
    if (zoneCursorShown_)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    zoneCursorShown_ = true;
}

void TDaStickyForm::HideZoneCursor() {
    if (!zoneCursorShown_)
        return;
    QGuiApplication::restoreOverrideCursor();
    zoneCursorShown_ = false;
}

void TDaStickyForm::TakeRect(const TRect& rect) {
    const QPoint position(rect.Left, rect.Top);
    RememberRequestedPosition(position);
    if (rect.Width() == owner_->width() && rect.Height() == owner_->height())
        owner_->move(position);
    else
        owner_->setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TDaStickyForm::RememberRequestedPosition(QPoint position) {
    requestedPositions_.push_back(position);
    if (requestedPositions_.size() > RememberedPositions)
        requestedPositions_.pop_front();
}

// The window system reports where the window went. The program's own moves
// come back as positions it asked for (X11 may report several late, in
// order, after the program has moved on); any other position means the window manager moved the
// window, which, like the system's own move commands, ends any holding at an edge.
void TDaStickyForm::NoteWindowMoved() {
    const auto reported =
        std::find(requestedPositions_.begin(), requestedPositions_.end(), owner_->pos());
    if (reported != requestedPositions_.end()) {
        requestedPositions_.erase(requestedPositions_.begin(), reported + 1);
        return;
    }
    if (moving_ || IsResizing())
        return;
    horizontalPull_ = 0;
    verticalPull_ = 0;
}
