/*
 * Paints the 16 x 16 task pictures in code and hands them out as icons by index. Each painter
 * works in coordinates from 0 to 16 and builds its picture from back to front, so the order of its
 * calls decides what covers what. TaskIconPainters ties an index to a painter and TaskIconNames
 * ties the same index to a name. TaskIcon paints the whole set on the first valid request and
 * keeps it in the shared cache, while RepeatIcon keeps its one picture there separately. The cache
 * is emptied when the application object goes, and is filled again if an icon is asked for after
 * that.
 */
#include "ui/common/PictureDrawing.h"
#include "ui/common/Pictures.h"

#include <QCoreApplication>
#include <array>

// The task icon list (16 x 16): priorities and category pictures.

namespace Pictures {
namespace {

using namespace Drawing;

// ---------------------------------------------------------------------------
// Task icon list (16 x 16): priorities and category pictures.

void DrawHighPriority(QPainter& p) {
    // One outline of seven points, symmetrical about x = 8: the tip at y 1.5, the head 12 wide at
    // y 7.8, the shaft 4.8 wide down to y 14.5.
    Fill(p,
         Polygon(
             {{8, 1.5}, {14, 7.8}, {10.4, 7.8}, {10.4, 14.5}, {5.6, 14.5}, {5.6, 7.8}, {2, 7.8}}),
         QColor(229, 57, 53), QColor(150, 24, 24));
}

void DrawLowPriority(QPainter& p) {
    // The high priority arrow upside down: each y is 16 minus its counterpart there, so the tip
    // moves from 1.5 to 14.5 and the base of the head from 7.8 to 8.2. A change to one arrow needs
    // the same change in the other to keep them a pair.
    Fill(
        p,
        Polygon({{8, 14.5}, {14, 8.2}, {10.4, 8.2}, {10.4, 1.5}, {5.6, 1.5}, {5.6, 8.2}, {2, 8.2}}),
        QColor(61, 123, 224), QColor(27, 74, 154));
}

void DrawBriefcase(QPainter& p) {
    const QColor edge(107, 64, 24);
    p.setPen(Stroke(edge, 1.3));
    p.setBrush(Qt::NoBrush);
    // The handle reaches down to y 6.5 and the case starts at 5.5, so the case, painted next,
    // hides the handle's lower end.
    p.drawRoundedRect(QRectF(5.5, 2.5, 5, 4), 1, 1);
    Fill(p, Rounded(QRectF(1.5, 5.5, 13, 8.5), 1.5), QColor(168, 107, 50), edge);
    Line(p, {{2, 9}, {14, 9}}, Stroke(edge, 0.8));
    // The clasp goes on last, centred on x = 8, because it has to interrupt the seam at y 9.
    Fill(p, Rounded(QRectF(6.8, 8, 2.4, 2.2), 0.4), QColor(242, 193, 78), edge, 0.7);
}

void DrawPersonIcon(QPainter& p) {
    DrawPerson(p, {{8, 4.8}, 3.1, 5.2, 14.5}, QColor(74, 134, 232), QColor(31, 78, 156));
}

void DrawHouse(QPainter& p) {
    const QColor wood(138, 90, 43);
    Fill(p, Box(QRectF(3.5, 7.5, 9, 7)), QColor(245, 230, 200), wood);
    FillPlain(p, Rounded(QRectF(6.5, 10, 3, 4.5), 0.5), wood);
    // The roof comes after the walls: its eaves at y 8.2 lie below the wall tops at 7.5, which
    // hides the upper border of the walls.
    Fill(p, Polygon({{1, 8.2}, {8, 1.5}, {15, 8.2}}), QColor(216, 67, 21), QColor(142, 42, 23));
}

void DrawCart(QPainter& p) {
    const QColor edge(46, 125, 50);
    // The handle runs down along the basket's left side: at y 4.5 it is at about x 3.53, where the
    // basket begins at 3.6, and at y 9.5 at about 4.87 against 4.9. Moving one means moving the
    // other.
    Line(p, {{1, 2.5}, {3, 2.5}, {5, 10}, {13, 10}}, Stroke(edge, 1.2));
    Fill(p, Polygon({{3.6, 4.5}, {14.5, 4.5}, {13, 9.5}, {4.9, 9.5}}), QColor(107, 196, 109), edge,
         1.0);
    FillPlain(p, Circle({6, 13}, 1.6), edge);
    FillPlain(p, Circle({12, 13}, 1.6), edge);
}

void DrawPhone(QPainter& p) {
    const QColor edge(0, 77, 64);
    Fill(p, Rounded(QRectF(4.5, 1.5, 7, 13), 1.6), QColor(0, 137, 123), edge);
    FillPlain(p, Rounded(QRectF(5.8, 3.2, 4.4, 7.3), 0.4), QColor(178, 235, 242));
    FillPlain(p, Circle({8, 12.4}, 0.9), QColor(178, 235, 242));
}

void DrawMeeting(QPainter& p) {
    // Kept in a variable because the gap and the figure itself must be made from the same
    // measurements.
    const TPerson front{{5.8, 6.2}, 2.6, 4.2, 14.5};
    DrawPerson(p, {{11, 4.3}, 2.4, 3.8, 12.5}, QColor(190, 140, 220), QColor(106, 27, 154));
    // This step belongs between the two figures: the rear one must be there already, and the front
    // one must still be to come, so that it is painted whole.
    CutGap(p, front);
    DrawPerson(p, front, QColor(142, 68, 173), QColor(90, 20, 120));
}

void DrawPlane(QPainter& p) {
    p.save();
    // The plane is described nose up around the origin. Moving the origin to the middle first
    // makes the turn go round the middle of the picture; the nose at (0, -7.4) ends up near (13.2,
    // 2.8), the upper right.
    p.translate(8, 8);
    p.rotate(45);
    Fill(p,
         Polygon({{0, -7.4},
                  {1.0, -6},
                  {1.0, -2.2},
                  {7.0, 1.2},
                  {7.0, 2.5},
                  {1.0, 0.9},
                  {1.0, 4.4},
                  {3.0, 6.0},
                  {3.0, 7.0},
                  {0, 6.2},
                  {-3.0, 7.0},
                  {-3.0, 6.0},
                  {-1.0, 4.4},
                  {-1.0, 0.9},
                  {-7.0, 2.5},
                  {-7.0, 1.2},
                  {-1.0, -2.2},
                  {-1.0, -6}}),
         QColor(41, 182, 246), QColor(2, 119, 189), 0.8);
    // Puts back the unturned coordinates for whatever is painted next with this painter.
    p.restore();
}

void DrawHeart(QPainter& p) {
    QPainterPath heart;
    heart.moveTo(8, 14);
    // The left half, from the bottom point up to the notch; the next curve is its mirror image
    // about x = 8, so -1.5 becomes 17.5 and 2.5 becomes 13.5. Control points may lie outside the
    // picture, as the curve only leans towards them: half way along it is at x 2.375.
    heart.cubicTo(-1.5, 8, 2.5, 0.5, 8, 4.6);
    heart.cubicTo(13.5, 0.5, 17.5, 8, 8, 14);
    Fill(p, heart, QColor(236, 64, 122), QColor(173, 20, 87));
}

void DrawCoin(QPainter& p) {
    const QColor edge(166, 116, 10);
    Fill(p, Circle({8, 8}, 6.6), QColor(246, 195, 67), edge);
    p.setPen(Stroke(QColor(217, 160, 30), 0.9));
    // The brush has to stay off until the money sign is drawn too. Qt fills an open path as if it
    // were closed, so a brush would turn the S into a blot.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 4.6, 4.6);
    // An S-shaped stroke with a bar: the money sign, without a font.
    QPainterPath sign;
    sign.moveTo(9.8, 6.2);
    sign.cubicTo(9.2, 5.0, 6.2, 5.0, 6.2, 6.6);
    sign.cubicTo(6.2, 8.2, 9.8, 7.8, 9.8, 9.4);
    sign.cubicTo(9.8, 11.0, 6.8, 11.0, 6.2, 9.8);
    p.setPen(Stroke(edge, 1.1));
    p.drawPath(sign);
    Line(p, {{8, 4.1}, {8, 11.9}}, Stroke(edge, 0.9));
}

void DrawLightBulb(QPainter& p) {
    const QColor edge(176, 140, 0);
    QPainterPath glass;
    // The outline starts and ends at the neck, (6, 10.5) and (10, 10.5), and closes straight
    // across it. The grey socket begins at that same height and is slightly wider, so it covers
    // the closing edge.
    glass.moveTo(6, 10.5);
    glass.cubicTo(6, 8.8, 3, 8, 3, 5.8);
    glass.cubicTo(3, 3, 5.2, 1.2, 8, 1.2);
    glass.cubicTo(10.8, 1.2, 13, 3, 13, 5.8);
    glass.cubicTo(13, 8, 10, 8.8, 10, 10.5);
    glass.closeSubpath();
    Fill(p, glass, QColor(255, 224, 70), edge);
    Line(p, {{6.8, 6.5}, {7.6, 7.5}, {8.4, 6.5}, {9.2, 7.5}}, Stroke(QColor(230, 150, 0), 0.8));
    Fill(p, Rounded(QRectF(5.8, 10.5, 4.4, 2.6), 0.5), QColor(158, 158, 158), QColor(97, 97, 97),
         0.8);
    Line(p, {{6, 11.8}, {10, 11.8}}, Stroke(QColor(97, 97, 97), 0.6));
    FillPlain(p, Rounded(QRectF(6.8, 13.2, 2.4, 1.6), 0.6), QColor(97, 97, 97));
}

void DrawFamily(QPainter& p) {
    const QColor edge(178, 84, 0);
    // All three figures share the last value, 14.5. The child is painted after both adults, with
    // the gap made in between, in the same order as in DrawMeeting.
    const TPerson child{{8, 8.4}, 1.8, 2.6, 14.5};
    DrawPerson(p, {{4, 3.4}, 2.1, 2.9, 14.5}, QColor(239, 108, 0), edge);
    DrawPerson(p, {{12, 3.4}, 2.1, 2.9, 14.5}, QColor(251, 140, 0), edge);
    CutGap(p, child);
    DrawPerson(p, child, QColor(255, 204, 128), edge);
}

void DrawPalette(QPainter& p) {
    QPainterPath board;
    board.moveTo(8, 1.5);
    board.cubicTo(12.5, 1.5, 14.8, 4.5, 14.5, 7.8);
    board.cubicTo(14.2, 10.4, 11.5, 10.0, 10.8, 11.5);
    board.cubicTo(10.2, 12.8, 11.5, 14.5, 8.5, 14.5);
    board.cubicTo(4.0, 14.5, 1.5, 11.5, 1.5, 8.0);
    board.cubicTo(1.5, 4.2, 4.2, 1.5, 8, 1.5);
    board.closeSubpath();
    // The thumb hole is taken out of the shape instead of being painted over it, so the background
    // shows through, and the border follows the hole as well. It must happen before the Fill
    // below.
    board = board.subtracted(Circle({11.2, 8.0}, 1.2));
    Fill(p, board, QColor(222, 178, 120), QColor(140, 95, 40));
    FillPlain(p, Circle({5.0, 8.5}, 1.4), QColor(229, 57, 53));
    FillPlain(p, Circle({5.8, 4.9}, 1.4), QColor(255, 214, 0));
    FillPlain(p, Circle({9.3, 4.2}, 1.4), QColor(67, 160, 71));
    FillPlain(p, Circle({6.8, 11.7}, 1.4), QColor(30, 136, 229));
}

void DrawBook(QPainter& p) {
    const QColor edge(26, 35, 126);
    // The pages come first: the cover ends at y 13 and they reach 14.5, so only a white strip
    // below the cover stays visible.
    Fill(p, Rounded(QRectF(3.5, 11, 10, 3.5), 0.6), White, edge, 0.9);
    Fill(p, Rounded(QRectF(2.5, 1.5, 10.5, 11.5), 1), QColor(57, 73, 171), edge);
    // The spine band keeps 0.5 or more away from the cover's outer edges, so that it does not
    // paint over the border.
    FillPlain(p, Box(QRectF(3.1, 2, 1.6, 10.5)), QColor(40, 53, 147));
    Fill(p, Rounded(QRectF(6.5, 4, 4.5, 2.5), 0.3), QColor(255, 213, 79), QColor(255, 213, 79),
         0.1);
}

void DrawCar(QPainter& p) {
    const QColor edge(150, 24, 24);
    Fill(p, Polygon({{4, 7.5}, {5.6, 3.8}, {10.6, 3.8}, {12.6, 7.5}}), QColor(229, 57, 53), edge);
    FillPlain(p, Polygon({{5.4, 7.2}, {6.3, 4.9}, {8, 4.9}, {8, 7.2}}), QColor(187, 222, 251));
    FillPlain(p, Polygon({{8.8, 7.2}, {8.8, 4.9}, {10.1, 4.9}, {11.3, 7.2}}),
              QColor(187, 222, 251));
    // The body starts at y 7.2 and so covers the lower edge of the cabin at 7.5, joining the two.
    // The wheels follow, since they stand in front of the body.
    Fill(p, Rounded(QRectF(1.5, 7.2, 13, 4.6), 1.6), QColor(229, 57, 53), edge);
    for (const qreal x : {4.6, 11.4}) {
        Fill(p, Circle({x, 12}, 2.1), QColor(38, 50, 56), QColor(38, 50, 56), 0.5);
        FillPlain(p, Circle({x, 12}, 0.8), QColor(176, 190, 197));
    }
}

void DrawStar(QPainter& p) {
    Fill(p, Star({8, 8.6}, 7.2, 3.0), QColor(255, 193, 7), QColor(199, 124, 2));
}

void DrawFlag(QPainter& p) {
    QPainterPath cloth;
    cloth.moveTo(3.8, 2.2);
    cloth.cubicTo(7, 0.6, 9.5, 3.6, 14, 2.2);
    cloth.lineTo(14, 9.2);
    // The lower edge is the upper one moved down by 7 and followed backwards: 2.2 becomes 9.2, 3.6
    // becomes 10.6 and 0.6 becomes 7.6. That keeps the cloth equally high along the wave.
    cloth.cubicTo(9.5, 10.6, 7, 7.6, 3.8, 9.2);
    cloth.closeSubpath();
    Fill(p, cloth, QColor(67, 160, 71), QColor(27, 94, 32));
    Line(p, {{3, 1.5}, {3, 14.5}}, Stroke(QColor(84, 110, 122), 1.4));
}

void DrawMusicNote(QPainter& p) {
    const QColor ink(94, 53, 177);
    FillPlain(p, Polygon({{5.4, 3.6}, {14, 1.5}, {14, 4}, {5.4, 6.1}}), ink);
    Line(p, {{6.2, 4.5}, {6.2, 12}}, Stroke(ink, 1.4));
    Line(p, {{13.3, 2.8}, {13.3, 10.5}}, Stroke(ink, 1.4));
    // Both heads lie 1.7 to the left of their stem and 0.4 below its end: the stems end at (6.2,
    // 12) and (13.3, 10.5).
    for (const QPointF head : {QPointF(4.5, 12.4), QPointF(11.6, 10.9)}) {
        // Saved and restored for each head, because translate and rotate add up: without this the
        // second head would be placed from the first one's turned position.
        p.save();
        p.translate(head);
        p.rotate(-20);
        FillPlain(p, Ellipse({0, 0}, 2.4, 1.7), ink);
        p.restore();
    }
}

void DrawCamera(QPainter& p) {
    const QColor edge(38, 50, 56);
    // The viewfinder goes first, as the body's top edge at y 4.5 has to hide its lower part, which
    // reaches 5.5.
    Fill(p, Rounded(QRectF(5, 2.5, 5, 3), 0.6), QColor(84, 110, 122), edge, 0.9);
    Fill(p, Rounded(QRectF(1.5, 4.5, 13, 9), 1.6), QColor(84, 110, 122), edge);
    Fill(p, Circle({8, 9}, 3.2), QColor(38, 50, 56), edge, 0.8);
    FillPlain(p, Circle({8, 9}, 2.1), QColor(129, 212, 250));
    FillPlain(p, Circle({7.3, 8.3}, 0.7), White);
    FillPlain(p, Rounded(QRectF(11.3, 5.8, 2, 1.4), 0.3), QColor(255, 236, 179));
}

void DrawGift(QPainter& p) {
    const QColor edge(136, 14, 79);
    const QColor ribbon(255, 213, 79);
    const QColor ribbonEdge(200, 140, 0);
    p.setPen(Stroke(ribbonEdge, 1.0));
    p.setBrush(ribbon);
    // The loops reach down to y 5.3, and the lid, painted later from y 5, tucks them in.
    p.drawEllipse(QPointF(5.6, 3.6), 2.6, 1.7);
    p.drawEllipse(QPointF(10.4, 3.6), 2.6, 1.7);
    Fill(p, Rounded(QRectF(2.5, 7.5, 11, 7), 0.6), QColor(216, 27, 96), edge);
    Fill(p, Rounded(QRectF(1.5, 5, 13, 3), 0.6), QColor(236, 64, 122), edge);
    // Painted last so that the ribbon runs unbroken over the lid and the box, whose own borders
    // would otherwise cross it.
    FillPlain(p, Box(QRectF(7, 5.5, 2, 8.5)), ribbon);
}

} // namespace

// Defined outside the unnamed namespace because it belongs to Drawing, where other code can call
// it too; the painter table finds it through the using directive.
void Drawing::DrawGlobe(QPainter& p) {
    const QPointF centre(8, 8);
    const QPainterPath sea = Circle(centre, 6.6);
    FillPlain(p, sea, QColor(66, 165, 245));
    p.save();
    // The land is drawn roughly and runs past the coast of the round sea, so it is clipped to it.
    // The clip must end before the rim is drawn, or the outer half of that line would be cut off.
    p.setClipPath(sea);
    // Three separate outlines in one path, each begun by a moveTo and returning to its starting
    // point.
    QPainterPath land;
    land.moveTo(2, 3);
    land.cubicTo(5, 2, 7.5, 4, 6.5, 6.5);
    land.cubicTo(6, 8, 8, 9, 7, 11);
    land.cubicTo(6.5, 13, 4, 14, 3, 12);
    land.cubicTo(1, 9, 1, 5, 2, 3);
    land.moveTo(9.5, 2.2);
    land.cubicTo(12, 2, 14.5, 4.5, 13.5, 6.5);
    land.cubicTo(12.5, 8, 10, 6.5, 9.8, 5.2);
    land.cubicTo(9.6, 4, 8.5, 3, 9.5, 2.2);
    land.moveTo(11, 9.5);
    land.cubicTo(13, 9, 14.5, 10, 14, 12);
    land.cubicTo(13, 14, 10.5, 13.5, 10.5, 12);
    land.cubicTo(10.5, 11, 10, 10, 11, 9.5);
    FillPlain(p, land, QColor(102, 187, 106));
    p.restore();
    p.setPen(Stroke(QColor(255, 255, 255, 110), 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 2.8, 6.6);
    p.drawLine(QPointF(1.4, 8), QPointF(14.6, 8));
    p.setPen(Stroke(QColor(21, 101, 192)));
    // The rim comes after the meridian and the equator and covers their ends, which lie right on
    // it (8 - 6.6 = 1.4). The brush is still off, so only the line is drawn.
    p.drawPath(sea);
}

namespace {

void DrawEnvelope(QPainter& p) {
    const QColor edge(141, 110, 60);
    Fill(p, Rounded(QRectF(1.5, 3.5, 13, 9), 1), QColor(255, 241, 196), edge);
    Line(p, {{2, 4}, {8, 9}, {14, 4}}, Stroke(edge, 1.0));
    // The lower folds are fainter and stop just below the flap: at x 6.2 the flap's line is at y
    // 7.5, and the fold ends at 7.8.
    Line(p, {{2, 12}, {6.2, 7.8}}, Stroke(QColor(141, 110, 60, 140), 0.8));
    Line(p, {{14, 12}, {9.8, 7.8}}, Stroke(QColor(141, 110, 60, 140), 0.8));
}

void DrawClock(QPainter& p) {
    const QPointF centre(8, 8);
    Fill(p, Circle(centre, 6.5), White, QColor(0, 131, 143), 1.6);
    const QPen tick = Stroke(QColor(0, 131, 143), 1.0);
    // Four ticks only, a quarter turn apart: hours 0, 3, 6 and 9 give 0, 90, 180 and 270 degrees.
    for (int hour = 0; hour < 12; hour += 3)
        Line(p, {Polar(centre, 4.2, hour * 30.0), Polar(centre, 5.2, hour * 30.0)}, tick);
    Line(p, {{8, 8}, {8, 4.2}}, Stroke(QColor(38, 50, 56), 1.3));
    // The shorter hand points about 30 degrees below the horizontal, so with the long one upright
    // the clock shows four.
    Line(p, {{8, 8}, {10.8, 9.6}}, Stroke(QColor(38, 50, 56), 1.1));
    FillPlain(p, Circle(centre, 0.9), QColor(229, 57, 53));
}

void DrawWrench(QPainter& p) {
    // Drawn upright, then turned; the open jaw points to the upper right.
    QPainterPath wrench = Rounded(QRectF(-1.5, -1.5, 3, 9.2), 1.3);
    // Handle and head become one shape, so that the border runs round the whole wrench and not
    // across the joint.
    wrench = wrench.united(Circle({0, -3.8}, 3.6));
    QPainterPath jaw;
    // The slot has to start above the head, whose top is at -3.8 - 3.6 = -7.4; starting at -8.5,
    // it leaves the jaw open at the top.
    jaw.addRect(QRectF(-1.3, -8.5, 2.6, 4.4));
    wrench = wrench.subtracted(jaw);
    p.save();
    p.translate(8.3, 7.7);
    p.rotate(45);
    Fill(p, wrench, QColor(144, 164, 174), QColor(69, 90, 100), 0.9);
    p.restore();
}

void DrawLeaf(QPainter& p) {
    const QColor vein(51, 105, 30);
    QPainterPath leaf;
    leaf.moveTo(2.5, 13.5);
    leaf.cubicTo(1.5, 6, 6.5, 2, 14.5, 1.5);
    leaf.cubicTo(14.5, 9.5, 10, 14, 2.5, 13.5);
    leaf.closeSubpath();
    Fill(p, leaf, QColor(124, 179, 66), vein);
    // The vein follows the diagonal where x + y = 16 and starts outside the leaf's tip at (2.5,
    // 13.5), which gives the leaf its stalk.
    Line(p, {{1.5, 14.5}, {4.5, 11.5}, {11.5, 4.5}}, Stroke(vein, 0.9));
}

// Index 0 is the empty picture; the order of 3 to 26 is the order in which
// the category dialog offers them.
constexpr std::array<TDrawFunction, 27> TaskIconPainters = {
    nullptr,       DrawHighPriority, DrawLowPriority, DrawBriefcase, DrawPersonIcon, DrawHouse,
    DrawCart,      DrawPhone,        DrawMeeting,     DrawPlane,     DrawHeart,      DrawCoin,
    DrawLightBulb, DrawFamily,       DrawPalette,     DrawBook,      DrawCar,        DrawStar,
    DrawFlag,      DrawMusicNote,    DrawCamera,      DrawGift,      DrawGlobe,      DrawEnvelope,
    DrawClock,     DrawWrench,       DrawLeaf,
};

// What each of them shows, in the same order.
constexpr std::array<const char*, 27> TaskIconNames = {
    "",       "High priority", "Low priority", "Briefcase", "Person",
    "House",  "Shopping cart", "Telephone",    "Meeting",   "Aeroplane",
    "Heart",  "Coin",          "Light bulb",   "Family",    "Palette",
    "Book",   "Car",           "Star",         "Flag",      "Music note",
    "Camera", "Gift",          "Globe",        "Envelope",  "Clock",
    "Wrench", "Leaf",
};
// Compares the lengths only; the matching order is up to whoever edits the tables. An array with
// fewer entries than its size is filled up with null pointers, so a new picture needs both sizes
// raised and an entry at the same place in each.
static_assert(TaskIconNames.size() == TaskIconPainters.size());

// Two arrows chasing each other round a circle: the task comes back.
void DrawRepeat(QPainter& p) {
    const QRectF ring(2.5, 2.5, 11, 11);
    p.setPen(Stroke(WindowBlue, 1.6));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This arc
    // runs from 30 to 170 degrees and the next from 210 to 350, which leaves two gaps of 40
    // degrees for the heads.
    p.drawArc(ring, 30 * 16, 140 * 16);
    p.drawArc(ring, 210 * 16, 140 * 16);
    // Each head sits where its arc ends, pointing on along the circle.
    const QPointF left(2.6, 7.0);
    // The ring has its centre at (8, 8) and a radius of 5.5, so 350 degrees falls on about (13.4,
    // 9.0), and 170 degrees on (2.6, 7.0) opposite. Anticlockwise motion goes down on the left and
    // up on the right, hence the opposite directions of the heads.
    const QPointF right(13.4, 9.0);
    FillPlain(p, Polygon({{left.x() - 2.3, left.y() - 0.6}, {left.x() + 2.3, left.y() - 0.6},
                          {left.x(), left.y() + 2.6}}),
              WindowBlue);
    FillPlain(p, Polygon({{right.x() - 2.3, right.y() + 0.6}, {right.x() + 2.3, right.y() + 0.6},
                          {right.x(), right.y() - 2.6}}),
              WindowBlue);
}

// The icons made so far. Drawn speaks for Icons alone; whether Repeat has been made shows in the
// icon itself being null or not.
struct TTaskIconCache {
    // Indexed like TaskIconPainters; index 0 stays a null icon.
    std::array<QIcon, TaskIconPainters.size()> Icons;
    bool Drawn = false;
    QIcon Repeat;
    bool ClearRoutineAdded = false;
};

// Declared ahead because the two functions below need each other: the accessor registers the
// clearing routine, and that routine reaches the cache through the accessor.
TTaskIconCache& TaskIconCache();

// Icons must not outlive the application object that made them.
void ClearTaskIconCache() {
    // Assigning a fresh value resets the flags together with the icons, so a later application
    // object gets its own clearing routine and its own drawing. ClearRoutineAdded is still true
    // during this call, so the accessor registers nothing here.
    TaskIconCache() = TTaskIconCache{};
}

TTaskIconCache& TaskIconCache() {
    static TTaskIconCache cache;
    if (!cache.ClearRoutineAdded) {
        cache.ClearRoutineAdded = true;
        // Qt runs the routine when the QCoreApplication is destroyed. The static cache itself
        // lives until the program ends, which would be too late for the icons.
        qAddPostRoutine(ClearTaskIconCache);
    }
    return cache;
}

} // namespace

// Counts the empty picture at index 0 too: with 27 entries the last valid index is 26.
int TaskIconCount() {
    return static_cast<int>(TaskIconPainters.size());
}

// The reference stays valid for the life of the program, as it points into static storage, but the
// icon behind it turns null when the cache is cleared. Copy the icon to keep it.
const QIcon& TaskIcon(int index) {
    static const QIcon none;
    // Indexes outside the table, such as -1 or 27, get a null icon instead of an error, so callers
    // can pass on a number read from data.
    if (index < HighPriorityIcon || index >= TaskIconCount())
        return none;
    TTaskIconCache& cache = TaskIconCache();
    if (!cache.Drawn) {
        // The first request paints the complete set, and later ones only look it up. The start at
        // HighPriorityIcon must keep index 0 out, since its painter is null.
        for (int i = HighPriorityIcon; i < TaskIconCount(); ++i)
            cache.Icons[size_t(i)] = DrawnIcon(SmallIconSize, TaskIconPainters[size_t(i)]);
        cache.Drawn = true;
    }
    return cache.Icons[size_t(index)];
}

const QIcon& RepeatIcon() {
    TTaskIconCache& cache = TaskIconCache();
    // Made on its own first use, independently of the numbered pictures, and made again after the
    // cache has been cleared.
    if (cache.Repeat.isNull())
        cache.Repeat = DrawnIcon(SmallIconSize, DrawRepeat);
    return cache.Repeat;
}

QString TaskIconName(int index) {
    // The same range as in TaskIcon, so an index without a picture has no name either and gives an
    // empty string.
    if (index < HighPriorityIcon || index >= TaskIconCount())
        return {};
    return QString::fromLatin1(TaskIconNames[size_t(index)]);
}

} // namespace Pictures
