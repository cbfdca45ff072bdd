#pragma once

#include <QLineEdit>

// The edit box laid over a tab while it is renamed: borderless, white,
// bold. It selects its whole text when it receives the focus, so typing
// replaces the title, and it keeps typed titles to 20 characters (pasted
// text is not cut). Enter and losing the focus end the rename; what a
// rename does with the text is up to the owner, through textChanged.
class TRenamerEdit final : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kMaxTypedLength = 20;

    explicit TRenamerEdit(QWidget* parent);

signals:
    void enterPressed();
    // The focus moved to another control of the program; a menu opening
    // or another program becoming active does not count.
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool DropsTypedCharacter(const QKeyEvent* event) const;
};
