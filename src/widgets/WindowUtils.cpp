#include "widgets/WindowUtils.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

TRect ToTRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

void SetOpacity(QWidget* window, int opacity) {
    window->setWindowOpacity(opacity / 255.0);
}

} // namespace

TRect WorkArea() {
    // Read on every call: panels come and go, and screens change.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ToTRect(screen->availableGeometry()) : TRect{};
}

TRect WindowRect(const QWidget* window) {
    return ToTRect(window->geometry());
}

void FitRectToWorkArea(TRect& rect) {
    rect = FitRectToWorkArea(rect, WorkArea());
}

void KeepFormInWorkArea(QWidget* window) {
    TRect rect = WindowRect(window);
    FitRectToWorkArea(rect);
    window->setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void CenterOverMainForm(const QWidget* mainForm, QWidget* dialog) {
    const QSize size = dialog->size();
    const QPoint position = CenteredPosition(WindowRect(mainForm), size, WorkArea());
    dialog->setGeometry(QRect(position, size));
}

void FadeOutAndHide(QWidget* window) {
    for (const int opacity : FadeOutSteps())
        SetOpacity(window, opacity);
    window->hide();
}

void ShowAndFadeIn(QWidget* window) {
    window->show();
    for (const int opacity : FadeInSteps())
        SetOpacity(window, opacity);
}

void CancelModalWindows() {
    while (QWidget* popup = QApplication::activePopupWidget())
        if (!popup->close())
            popup->hide();
    // Each pass takes one window off the stack of modal windows; the bound
    // keeps a window that shows itself again from holding up the end.
    for (int pass = 0; pass < 64; ++pass) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        if (modal->isVisible())
            modal->hide();
    }
}
