#include "ui/main/TabRenamer.h"

#include <QFocusEvent>
#include <QKeyEvent>

TRenamerEdit::TRenamerEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("RenamerEdit"));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { border: none; padding: 0px; background: white; "
                                 "color: black; font-family: Arial; font-size: 12px; "
                                 "font-weight: bold; }"));
    hide();
}

void TRenamerEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    if (DropsTypedCharacter(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// A key that would type a character into a full box, while no selection
// is there for it to replace. Backspace and editing keys still work.
bool TRenamerEdit::DropsTypedCharacter(const QKeyEvent* event) const {
    if (hasSelectedText() || text().size() < kMaxTypedLength)
        return false;
    if (event->key() == Qt::Key_Backspace)
        return false;
    const QString typed = event->text();
    return !typed.isEmpty() && typed.at(0).isPrint();
}

void TRenamerEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TRenamerEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit focusLost();
}
