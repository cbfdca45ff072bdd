#include "widgets/WindowState.h"

#include "widgets/WindowUtils.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char NormalGeometryProperty[] = "tasklumeNormalGeometry";

QRect ToQRect(const TRect& rect) {
    return {rect.Left, rect.Top, rect.Width(), rect.Height()};
}

QRect RememberedNormalGeometry(const QWidget* window) {
    return window->property(NormalGeometryProperty).toRect();
}

} // namespace

bool IsMaximized(const QWidget* window) {
    return window->windowState() & Qt::WindowMaximized;
}

QRect NormalGeometry(const QWidget* window) {
    if (!IsMaximized(window))
        return window->geometry();
    const QRect remembered = RememberedNormalGeometry(window);
    if (remembered.isValid())
        return remembered;
    // Maximised by a window manager rather than by SetMaximized.
    const QRect kept = window->normalGeometry();
    return kept.isValid() ? kept : window->geometry();
}

void SetMaximized(QWidget* window, bool maximized) {
    if (maximized == IsMaximized(window))
        return;
    if (maximized) {
        window->setProperty(NormalGeometryProperty, window->geometry());
        // Without a window manager nobody else resizes the window. The
        // geometry goes first: QWidget drops the maximised flag when the
        // geometry of a maximised window changes.
        window->setGeometry(ToQRect(WorkArea()));
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    } else {
        const QRect normal = RememberedNormalGeometry(window);
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
        if (normal.isValid())
            window->setGeometry(normal);
        window->setProperty(NormalGeometryProperty, QVariant());
    }
}
