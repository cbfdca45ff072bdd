#include "util/WorkAreaMath.h"

TRect FitRectToWorkArea(TRect rect, const TRect& workArea) {
    const int width = rect.Width();
    const int height = rect.Height();
    if (rect.Right > workArea.Right) {
        rect.Right = workArea.Right;
        rect.Left = workArea.Right - width;
    }
    if (rect.Bottom > workArea.Bottom) {
        rect.Bottom = workArea.Bottom;
        rect.Top = workArea.Bottom - height;
    }
    // Left and top come last so that they win for an oversized rectangle:
    // its title and left edge stay reachable.
    if (rect.Left < workArea.Left) {
        rect.Left = workArea.Left;
        rect.Right = workArea.Left + width;
    }
    if (rect.Top < workArea.Top) {
        rect.Top = workArea.Top;
        rect.Bottom = workArea.Top + height;
    }
    return rect;
}

QPoint CenteredPosition(const TRect& main, QSize dialog, const TRect& workArea) {
    // Integer division truncates toward zero, as the placement always has.
    int x = main.Left + (main.Width() - dialog.width()) / 2;
    int y = main.Top + (main.Height() - dialog.height()) / 2;
    if (x + dialog.width() > workArea.Right)
        x = workArea.Right - dialog.width();
    if (y + dialog.height() > workArea.Bottom)
        y = workArea.Bottom - dialog.height();
    // Clamped to the screen origin, not to the work area: a panel on the left
    // or top may still cover the dialog's corner.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    return {x, y};
}

std::vector<int> FadeOutSteps() {
    std::vector<int> steps;
    for (int opacity = 255; opacity > 1; opacity -= 10)
        steps.push_back(opacity);
    return steps;
}

std::vector<int> FadeInSteps() {
    std::vector<int> steps;
    for (int opacity = 0; opacity < 250; opacity += 10)
        steps.push_back(opacity);
    steps.push_back(255);
    return steps;
}
