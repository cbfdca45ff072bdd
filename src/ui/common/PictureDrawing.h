#pragma once

// The drawing kit of the program's pictures, shared by the files that draw
// them: the window's colours, the shapes every picture is made of, and the
// icons that draw themselves afresh for each size and pixel ratio.
// Every picture is drawn in its design coordinates; the painter's scale
// takes care of the device pixels. Thin outlines sit on half pixels so they
// stay sharp at the design size.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <functional>
#include <initializer_list>
#include <utility>

namespace Pictures::Drawing {

// The window's own colours.
inline constexpr QColor WindowBlue(1, 72, 178);
inline constexpr QColor OutlineNavy(21, 50, 92);
inline constexpr QColor StripBlue(140, 170, 230);
inline constexpr QColor White(255, 255, 255);
inline constexpr QColor DoneGreen(43, 168, 74);

inline constexpr QSize SmallIconSize(16, 16);

QPen Stroke(const QColor& colour, qreal width = 1.0);
void Fill(QPainter& p, const QPainterPath& shape, const QColor& fill, const QColor& outline,
          qreal width = 1.0);
void FillPlain(QPainter& p, const QPainterPath& shape, const QColor& fill);
QPainterPath Rounded(const QRectF& rect, qreal radius);
QPainterPath Box(const QRectF& rect);
QPainterPath Circle(QPointF centre, qreal radius);
QPainterPath Ellipse(QPointF centre, qreal rx, qreal ry);
QPainterPath Polygon(std::initializer_list<QPointF> points);
void Line(QPainter& p, std::initializer_list<QPointF> points, const QPen& pen);
QPointF Polar(QPointF centre, qreal radius, qreal degrees);
QPainterPath Star(QPointF centre, qreal outer, qreal inner);

// A person seen from the front: head and rounded shoulders.
struct TPerson {
    QPointF Head;
    qreal HeadRadius;
    qreal Shoulders; // half the width of the body
    qreal Bottom;
};
QPainterPath Body(const TPerson& person);
void DrawPerson(QPainter& p, const TPerson& person, const QColor& fill, const QColor& outline);
// Cuts a thin gap around a person, setting it apart from the ones behind on
// any background.
void CutGap(QPainter& p, const TPerson& person);

// The globe of the category pictures (16 x 16).
void DrawGlobe(QPainter& p);

using TDrawFunction = void (*)(QPainter&);

// Draws into a pixmap of exactly `pixels` device pixels that stands for
// pixels / ratio device-independent ones; `draw` paints in the latter.
template <typename TDraw> QPixmap RenderPixels(QSize pixels, qreal ratio, TDraw&& draw) {
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    draw(painter);
    return pixmap;
}

template <typename TDraw> QPixmap Render(QSize designSize, qreal ratio, TDraw&& draw) {
    const QSize pixels(qCeil(designSize.width() * ratio), qCeil(designSize.height() * ratio));
    return RenderPixels(pixels, ratio, std::forward<TDraw>(draw));
}

// An icon that draws its picture for exactly the pixels it is shown at, for
// any size and pixel ratio: a list cell, a menu, a dialog's header or the
// tray all get a picture drawn at their own density, never one scaled up
// from a smaller drawing. `draw` paints into a square of the given side in
// device-independent pixels.
QIcon SizedIcon(QList<QSize> usualSizes, std::function<void(QPainter&, qreal side)> draw);
// An icon of one design, drawn scaled to the size it is shown at.
QIcon DrawnIcon(QSize designSize, TDrawFunction draw);

} // namespace Pictures::Drawing
