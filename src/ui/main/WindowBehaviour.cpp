#include "ui/main/WindowBehaviour.h"

#include "widgets/WindowState.h"
#include "widgets/WindowUtils.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

TWindowBehaviour::TWindowBehaviour(QWidget* window, QAction* fullScreenItem,
                                   std::function<bool()> specialEffects)
    : QObject(window), window_(window), fullScreenItem_(fullScreenItem),
      specialEffects_(std::move(specialEffects)) {}

void TWindowBehaviour::MinimizeButtonClick() {
    if (specialEffects_())
        FadeOutAndHide(window_);
    else
        window_->hide();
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
