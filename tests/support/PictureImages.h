#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// Pictures as images whose pixels a test can read.

inline QImage ImageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QImage ImageOf(const QIcon& icon, int size) {
    return ImageOf(icon.pixmap(size, size));
}

// How many pixels show anything at all.
inline int VisiblePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}
