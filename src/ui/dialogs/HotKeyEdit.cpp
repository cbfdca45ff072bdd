#include "ui/dialogs/HotKeyEdit.h"

#include "util/VirtualKeys.h"

#include <QKeyEvent>

namespace {

// X reports a modifier key's own press with the state from before it, so
// Ctrl pressed alone would arrive without Ctrl: the key counts as held.
Qt::KeyboardModifiers WithOwnModifier(int key, Qt::KeyboardModifiers held) {
    switch (key) {
    case Qt::Key_Shift:
        return held | Qt::ShiftModifier;
    case Qt::Key_Control:
        return held | Qt::ControlModifier;
    case Qt::Key_Alt:
        return held | Qt::AltModifier;
    default:
        return held;
    }
}

int ModifierSet(Qt::KeyboardModifiers held) {
    int modifiers = 0;
    if (held & Qt::ShiftModifier)
        modifiers |= VirtualKeys::kShiftModifier;
    if (held & Qt::ControlModifier)
        modifiers |= VirtualKeys::kCtrlModifier;
    if (held & Qt::AltModifier)
        modifiers |= VirtualKeys::kAltModifier;
    return modifiers;
}

} // namespace

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool THotKeyEdit::LeavesTheBox(const QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return held == Qt::NoModifier || held == Qt::ShiftModifier;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return held == Qt::NoModifier;
    default:
        return false;
    }
}

bool THotKeyEdit::event(QEvent* event) {
    // Shortcuts of the window (Alt+letter of a label) would take
    // combinations the user means as the hot key.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!LeavesTheBox(key)) {
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
    if (LeavesTheBox(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    emit keyDown(VirtualKeys::FromQtKey(event->key(), keypad),
                 ModifierSet(WithOwnModifier(event->key(), event->modifiers())));
}

void THotKeyEdit::keyReleaseEvent(QKeyEvent* event) {
    if (!LeavesTheBox(event))
        emit keyUp();
    QLineEdit::keyReleaseEvent(event);
}
