#pragma once

#include <QObject>
#include <functional>

class QAction;
class QWidget;
class TTrayHost;

// How the frameless main window hides to the tray, comes back and toggles
// between its normal and its maximised size. Where the desktop has no
// tray, the window goes to the task bar instead, and a window hidden
// while the tray goes comes back there.
class TWindowBehaviour final : public QObject {
    Q_OBJECT

public:
    // `specialEffects` reads the fade setting afresh at every use.
    TWindowBehaviour(QWidget* window, QAction* fullScreenItem, const TTrayHost& tray,
                     std::function<bool()> specialEffects);

    // The hide button: the window becomes invisible, fading out when
    // special effects are on, while a tray holds the icon that brings it
    // back; minimised to the task bar otherwise.
    void MinimizeButtonClick();
    // The start with "minimize": the window stays hidden where a tray
    // holds its icon, and starts minimised on the task bar otherwise.
    void ShowMinimizedAtStart();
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
    const TTrayHost& tray_;
    std::function<bool()> specialEffects_;
};
