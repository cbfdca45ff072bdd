#include "ui/main/WindowBehaviour.h"

#include "system/TrayHost.h"
#include "widgets/WindowState.h"
#include "widgets/WindowUtils.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

TWindowBehaviour::TWindowBehaviour(QWidget* window, QAction* fullScreenItem, const TTrayHost& tray,
                                   std::function<bool()> specialEffects)
    : QObject(window), window_(window), fullScreenItem_(fullScreenItem), tray_(tray),
      specialEffects_(std::move(specialEffects)) {
    connect(&tray_, &TTrayHost::availabilityChanged, this,
            [this] { tray_.BringBackStranded(window_); });
}

void TWindowBehaviour::MinimizeButtonClick() {
    tray_.PutAway(window_, specialEffects_());
}

void TWindowBehaviour::ShowMinimizedAtStart() {
    if (!tray_.Available())
        window_->showMinimized();
}

void TWindowBehaviour::RestoreMainWindow() {
    if (!window_->isVisible()) {
        if (specialEffects_())
            ShowAndFadeIn(window_);
        else
            window_->show();
    }
    // A dialog open over the main window is the one to come forward.
    QWidget* front = QApplication::activeModalWidget();
    if (!front || !front->isVisible())
        front = window_;
    if (front->isMinimized())
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    front->activateWindow();
}

bool TWindowBehaviour::IsNormalState() const {
    return !IsMaximized(window_) && !window_->isMinimized() && !window_->isFullScreen();
}

void TWindowBehaviour::ToggleFullScreen() {
    const bool maximize = IsNormalState();
    SetMaximized(window_, maximize);
    fullScreenItem_->setChecked(!IsNormalState());
    if (IsMaximized(window_)) {
        // The frameless window ends where the taskbar begins.
        const TRect area = WorkArea();
        window_->resize(window_->width(), area.Height());
    }
}
