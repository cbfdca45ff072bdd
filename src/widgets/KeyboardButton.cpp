#include "widgets/KeyboardButton.h"

#include "widgets/AccessibleNames.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

QAccessible::Role RoleOf(TKeyboardButton::Kind kind) {
    switch (kind) {
    case TKeyboardButton::Kind::MenuButton:
        return QAccessible::ButtonMenu;
    case TKeyboardButton::Kind::Link:
        return QAccessible::Link;
    case TKeyboardButton::Kind::Button:
    case TKeyboardButton::Kind::Expander:
        break;
    }
    return QAccessible::PushButton;
}

// A keyboard button as a screen reader sees it: one button of its kind,
// whose pictures and captions are not parts of their own. Its press action
// runs once the screen reader's request has been answered, since a press
// may open a modal window and would keep the answer waiting until it
// closes.
class TAccessibleKeyboardButton final : public QAccessibleWidget {
public:
    TAccessibleKeyboardButton(QWidget* control, TKeyboardButton* button)
        : QAccessibleWidget(control, RoleOf(button->ButtonKind())), button_(button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (button_ && button_->ButtonKind() == TKeyboardButton::Kind::Expander) {
            state.expandable = true;
            state.expanded = button_->IsExpanded();
            state.collapsed = !state.expanded;
        }
        return state;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override {
        if (!button_ || !widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction() || !button_) {
            QAccessibleWidget::doAction(action);
            return;
        }
        QMetaObject::invokeMethod(button_, &TKeyboardButton::Press, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction())
            return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QPointer<TKeyboardButton> button_;
};

bool IsPlainWindow(const QWidget* widget) {
    return widget->isWindow() &&
           (widget->windowType() == Qt::Window || widget->windowType() == Qt::Tool);
}

// Names the menus Qt makes by itself, the context menus of text boxes, as
// they show; a menu with a title is read by its title.
class TMenuNamer final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (menu && menu->accessibleName().isEmpty())
                menu->setAccessibleName(menu->title().isEmpty() ? QStringLiteral("Context menu")
                                                                : CaptionAsName(menu->title()));
        }
        return false;
    }
};

// Asked for every class a widget is made of, the most derived first, before
// Qt's own interfaces for its widgets.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (TKeyboardButton* button = TKeyboardButton::Of(widget))
        return new TAccessibleKeyboardButton(widget, button);
    if (className == QLatin1String("QComboBox"))
        return AccessibleChoiceList(widget);
    if (className == QLatin1String("QWidget") && IsPlainWindow(widget))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// Qt makes a control's interface as soon as the control reports a change
// (a label does when its text is set), listening screen reader or not: the
// one made before the button does not know it, so it makes way.
void ForgetEarlierInterface(QWidget* control) {
    QAccessibleInterface* earlier = QAccessible::queryAccessibleInterface(control);
    if (earlier && !dynamic_cast<TAccessibleKeyboardButton*>(earlier))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
}

} // namespace

void InstallAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(&MakeAccessible);
        qApp->installEventFilter(new TMenuNamer(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}

TKeyboardButton::TKeyboardButton(QWidget* control, Kind kind, std::function<void()> press)
    : QObject(control), control_(control), kind_(kind), press_(std::move(press)) {
    control->installEventFilter(this);
}

TKeyboardButton* TKeyboardButton::Make(QWidget* control, Kind kind, const QString& name,
                                       const QString& description, std::function<void()> press) {
    InstallAccessibleControls();
    auto* button = new TKeyboardButton(control, kind, std::move(press));
    control->setFocusPolicy(Qt::TabFocus);
    ForgetEarlierInterface(control);
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    return button;
}

TKeyboardButton* TKeyboardButton::Of(const QObject* control) {
    return control->findChild<TKeyboardButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void TKeyboardButton::SetExpandedState(std::function<bool()> expanded) {
    expanded_ = std::move(expanded);
}

bool TKeyboardButton::IsExpanded() const {
    return expanded_ && expanded_();
}

void TKeyboardButton::ExpandedStateChanged() {
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(control_, changed);
    QAccessible::updateAccessibility(&event);
}

void TKeyboardButton::Press() {
    if (control_->isEnabled())
        press_();
}

bool TKeyboardButton::IsPressKey(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Down:
        return kind_ == Kind::MenuButton && modifiers == Qt::AltModifier;
    default:
        return false;
    }
}

bool TKeyboardButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!IsPressKey(static_cast<QKeyEvent*>(event)))
            return false;
        Press();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        control_->update();
        return false;
    case QEvent::Paint:
        if (!control_->hasFocus())
            return false;
        // The control paints itself first; the mark goes on top.
        static_cast<QObject*>(control_)->event(event);
        PaintFocusMark(control_, control_->rect());
        return true;
    default:
        return false;
    }
}

void PaintFocusMark(QWidget* widget, const QRect& area) {
    QPainter painter(widget);
    const QRect frame = area.adjusted(0, 0, -1, -1);
    painter.setPen(Qt::white);
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame);
}
