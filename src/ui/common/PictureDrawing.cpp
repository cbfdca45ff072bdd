/*
 * Builds shapes as painter paths, paints them, and makes icons that draw themselves on demand.
 * Fill, FillPlain and Line set the pen and brush they need and leave them set, so callers must not
 * count on earlier settings. SizedIcon puts a drawing function into an icon engine, which renders
 * it once for each combination of pixel size, ratio and mode and keeps the result. DrawnIcon is a
 * SizedIcon whose function first scales the painter from design units to the side asked for.
 */
#include "ui/common/PictureDrawing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QStyle>
#include <QStyleOption>

namespace Pictures::Drawing {

QPen Stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void Fill(QPainter& p, const QPainterPath& shape, const QColor& fill, const QColor& outline,
          qreal width) {
    p.setPen(Stroke(outline, width));
    p.setBrush(fill);
    p.drawPath(shape);
}

void FillPlain(QPainter& p, const QPainterPath& shape, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
}

QPainterPath Rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath Box(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath Circle(QPointF centre, qreal radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath Ellipse(QPointF centre, qreal rx, qreal ry) {
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

void Line(QPainter& p, std::initializer_list<QPointF> points, const QPen& pen) {
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

// The y axis points down, so angles run clockwise from the right: around (16, 16) with radius 10,
// -90 degrees gives (16, 6), the top.
QPointF Polar(QPointF centre, qreal radius, qreal degrees) {
    const qreal a = qDegreesToRadians(degrees);
    return {centre.x() + radius * qCos(a), centre.y() + radius * qSin(a)};
}

QPainterPath Star(QPointF centre, qreal outer, qreal inner) {
    // Ten corners 36 degrees apart, outer and inner in turn: i = 0 is the outer tip at the top, i
    // = 1 an inner corner at -54 degrees.
    QPolygonF points;
    for (int i = 0; i < 10; ++i)
        points << Polar(centre, i % 2 ? inner : outer, -90 + i * 36);
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath Body(const TPerson& person) {
    const QPointF head = person.Head;
    const qreal top = head.y() + person.HeadRadius + 1.0;
    const qreal half = person.Shoulders;
    QPainterPath body;
    // The sides rise to 0.6 of `half` below `top`, and the curve's control points lie 0.25 above
    // it. Halfway along, the curve is at 0.25 * 0.6 - 0.75 * 0.25 = -0.0375 of `half`, so the
    // shoulders peak almost exactly at `top`, one unit below the head.
    body.moveTo(head.x() - half, person.Bottom);
    body.lineTo(head.x() - half, top + half * 0.6);
    body.cubicTo(head.x() - half, top - half * 0.25, head.x() + half, top - half * 0.25,
                 head.x() + half, top + half * 0.6);
    body.lineTo(head.x() + half, person.Bottom);
    body.closeSubpath();
    return body;
}

void DrawPerson(QPainter& p, const TPerson& person, const QColor& fill, const QColor& outline) {
    Fill(p, Body(person), fill, outline, 0.9);
    Fill(p, Circle(person.Head, person.HeadRadius), fill, outline, 0.9);
}

void CutGap(QPainter& p, const TPerson& person) {
    p.save();
    // Clearing erases whatever is there, so this runs after the people behind are drawn and before
    // this person is. The colour of the stroke has no effect, its opacity does. Half of the 2.2
    // width lies outside the shape; DrawPerson's outline covers 0.45 of that, leaving a gap of
    // about 0.65.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.strokePath(Body(person).united(Circle(person.Head, person.HeadRadius)), Stroke(White, 2.2));
    p.restore();
}

namespace {

// The look of an icon in another mode (disabled, selected, active) is the
// style's, as for icons made from pixmaps.
QPixmap InMode(const QPixmap& normal, QIcon::Mode mode) {
    // Styles belong to QApplication; under a plain QGuiApplication the normal picture serves for
    // each mode.
    if (mode == QIcon::Normal || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return normal;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, normal, &option);
    return styled.isNull() ? normal : styled;
}

// The engine of SizedIcon: draws, for each size, mode and ratio asked for,
// once, and keeps what it drew.
class TDrawnIconEngine final : public QIconEngine {
public:
    using TDraw = std::function<void(QPainter&, qreal side)>;

    TDrawnIconEngine(QList<QSize> usualSizes, TDraw draw)
        : usualSizes_(std::move(usualSizes)), draw_(std::move(draw)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` counts device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        if (size.isEmpty())
            return {};
        const qreal ratio = scale > 0 ? scale : 1.0;
        // The ratio is part of the key because 32 device pixels are a side of 32 at ratio 1 but of
        // 16 at ratio 2, and a painter may draw those differently. The on/off state is left out:
        // it does not change the picture.
        const TKey key{size.width(), size.height(), ratio, mode};
        auto found = drawn_.constFind(key);
        if (found == drawn_.constEnd()) {
            // For 40 x 20 pixels at ratio 2 the side is 10, and the picture moves right by (20 -
            // 10) / 2 = 5.
            const qreal side = qMin(size.width(), size.height()) / ratio;
            const QPixmap normal = RenderPixels(size, ratio, [&](QPainter& p) {
                // A picture that is not square sits in the middle of its box.
                p.translate((size.width() / ratio - side) / 2, (size.height() / ratio - side) / 2);
                draw_(p, side);
            });
            found = drawn_.insert(key, InMode(normal, mode));
        }
        return *found;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        // A 16 x 16 rectangle on a device of ratio 1.5 asks for 24 x 24 pixels.
        const QSize pixels(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
        QPixmap picture = scaledPixmap(pixels, mode, state, ratio);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return usualSizes_; }
    // Callers that create an icon on first use test QIcon::isNull(), so an icon with this engine
    // must not report itself as null.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TasklumeDrawnIcon"); }
    // The copy starts with an empty store and draws its pictures again when asked.
    QIconEngine* clone() const override { return new TDrawnIconEngine(usualSizes_, draw_); }

private:
    struct TKey {
        int Width;
        int Height;
        qreal Ratio;
        QIcon::Mode Mode;
        bool operator==(const TKey&) const = default;
    };
    // Must cover the same fields as operator==, so that equal keys hash alike.
    friend size_t qHash(const TKey& key, size_t seed = 0) {
        return qHashMulti(seed, key.Width, key.Height, key.Ratio, int(key.Mode));
    }

    QList<QSize> usualSizes_;
    TDraw draw_;
    QHash<TKey, QPixmap> drawn_;
};

} // namespace

QIcon SizedIcon(QList<QSize> usualSizes, std::function<void(QPainter&, qreal side)> draw) {
    // The QIcon takes ownership of the engine.
    return QIcon(new TDrawnIconEngine(std::move(usualSizes), std::move(draw)));
}

QIcon DrawnIcon(QSize designSize, TDrawFunction draw) {
    return SizedIcon({designSize}, [designSize, draw](QPainter& p, qreal side) {
        // A 16 x 16 design shown at side 24 is scaled by 1.5. The axes scale separately, so a
        // design that is not square is stretched to fill the square.
        p.scale(side / designSize.width(), side / designSize.height());
        draw(p);
    });
}

} // namespace Pictures::Drawing
