#include "system/TrayHost.h"

#include "widgets/WindowUtils.h"

#include <QWidget>

void TTrayHost::PutAway(QWidget* window, bool fade) const {
    if (!Available()) {
        window->showMinimized();
        return;
    }
    if (fade)
        FadeOutAndHide(window);
    else
        window->hide();
}

void TTrayHost::BringBackStranded(QWidget* window) const {
    if (!Available() && window->isHidden())
        window->showMinimized();
}
