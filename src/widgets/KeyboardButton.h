#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

// Lets the keyboard and screen readers use a control the program draws
// itself, which otherwise only the mouse could click (a picture button, a
// command label, a chooser panel, a link): the Tab key stops at it and a
// dotted frame marks it while it has the focus, Space and Enter press it,
// and a screen reader reads it as a button of its kind, with a name and a
// description, whose press action presses it as well. A click with the
// mouse does not give it the focus.
//
// The button is a child of its control and goes with it.
class TKeyboardButton final : public QObject {
    Q_OBJECT

public:
    enum class Kind {
        Button,     // runs a command
        MenuButton, // opens a menu (Alt+Down opens it too)
        Link,       // leads to a web page or another window
        Expander,   // shows or hides a part of the window
    };

    // `press` runs what a click on the control runs.
    static TKeyboardButton* Make(QWidget* control, Kind kind, const QString& name,
                                 const QString& description, std::function<void()> press);
    // The button made for `control`, or none.
    static TKeyboardButton* Of(const QObject* control);

    QWidget* Control() const { return control_; }
    Kind ButtonKind() const { return kind_; }
    // What an expander reports as shown or hidden.
    void SetExpandedState(std::function<bool()> expanded);
    bool IsExpanded() const;
    // Tells screen readers that the part an expander shows was shown or
    // hidden.
    void ExpandedStateChanged();

    // Runs the press of an enabled control.
    void Press();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyboardButton(QWidget* control, Kind kind, std::function<void()> press);
    bool IsPressKey(const QKeyEvent* event) const;

    QWidget* control_;
    Kind kind_;
    std::function<void()> press_;
    std::function<bool()> expanded_;
};

// Marks `area` of `widget` as the place of the keyboard focus, as keyboard
// buttons are marked: black dots on white, which show on the dark blue
// strips as on the cream panels. Only while the widget paints.
void PaintFocusMark(QWidget* widget, const QRect& area);

// Makes the program's own controls known to screen readers: the keyboard
// buttons, and the windows that are plain widgets (the main window, the
// help, the notes), which would otherwise not read as windows. Safe to call
// more than once; TKeyboardButton::Make calls it.
void InstallAccessibleControls();
