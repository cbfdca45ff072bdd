#pragma once

#include <QObject>
#include <functional>

class QAction;
class QWidget;

// How the frameless main window hides to the tray, comes back and toggles
// between its normal and its maximised size.
class TWindowBehaviour final : public QObject {
    Q_OBJECT

public:
    // `specialEffects` reads the fade setting afresh at every use.
    TWindowBehaviour(QWidget* window, QAction* fullScreenItem,
                     std::function<bool()> specialEffects);

    // The hide button: the window becomes invisible (never minimised to a
    // taskbar), fading out when special effects are on.
    void MinimizeButtonClick();
    // Shows a hidden window (fading in when special effects are on), then
    // brings the program's most recently active window to the front.
    void RestoreMainWindow();
    void ToggleFullScreen();
    // Neither maximised nor minimised: only then may the title strip move
    // the window.
    bool IsNormalState() const;

private:
    QWidget* window_;
    QAction* fullScreenItem_;
    std::function<bool()> specialEffects_;
};
