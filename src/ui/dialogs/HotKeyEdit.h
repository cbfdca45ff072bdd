#pragma once

#include <QLineEdit>

// A read-only box that takes the keys pressed in it as a combination
// instead of typing them. Tab, Esc and Enter without modifiers keep their
// meaning in the dialog, so the keyboard can still leave the box.
class THotKeyEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit THotKeyEdit(QWidget* parent = nullptr);

signals:
    // `code` is the virtual-key code (0 for a key the program does not
    // know), `modifiers` the set held (Shift 1, Alt 2, Ctrl 4).
    void keyDown(int code, int modifiers);
    void keyUp();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    static bool LeavesTheBox(const QKeyEvent* event);
};
