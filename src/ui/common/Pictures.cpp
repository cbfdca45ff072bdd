/*
 * Draws the program's logo, buttons, toolbar and welcome pictures with painter calls, in fixed
 * design coordinates. The public functions look a picture up in one shared cache and make it on
 * the first request: pixmaps are kept by pixel ratio and key, while icons are kept by picture and
 * draw themselves for each size. Enum values are cast to array indexes and cache keys, so the
 * order of the enums, the painter arrays and TPixmapKey must stay in step. The cache is emptied
 * when the application object goes.
 */
#include "ui/common/Pictures.h"

#include "ui/common/PictureDrawing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>
#include <array>
#include <functional>
#include <initializer_list>

namespace Pictures {
namespace {

using namespace Drawing;

constexpr QSize TitleBarSize(296, 23);
constexpr QSize TitleBlueBarSize(16, 23);
constexpr QSize HideButtonSize(23, 23);
constexpr QSize TabButtonSize(21, 21);
constexpr QSize ChevronSize(21, 21);
constexpr QSize LogoSize(48, 48);
constexpr QSize ToolbarIconSize(32, 32);
constexpr QSize NoteCloseButtonSize(15, 15);
constexpr QSize NoteSizeGripSize(12, 12);
constexpr QSize ProductLogoSize(230, 52);
constexpr QSize MakerLogoSize(150, 44);
constexpr QSize WelcomeIconSize(32, 32);

// ---------------------------------------------------------------------------
// Title strip

QLinearGradient TitleBandGradient() {
    // The gradient runs over the height alone, so the title bar and the narrow blue bar, both 23
    // high, join without a seam.
    QLinearGradient gradient(0, 0, 0, TitleBarSize.height());
    gradient.setColorAt(0.0, QColor(28, 96, 200));
    gradient.setColorAt(1.0, WindowBlue);
    return gradient;
}

void DrawTitleBand(QPainter& p, qreal width) {
    p.fillRect(QRectF(0, 0, width, TitleBarSize.height()), TitleBandGradient());
}

void DrawLogo(QPainter& p, bool detailed);

void DrawTitleBar(QPainter& p) {
    DrawTitleBand(p, TitleBarSize.width());

    p.save();
    p.translate(3, 2);
    // The 48-unit logo shrinks to 19 units and covers x 3 to 22 and y 2 to 21, clear of the text
    // that begins at 26. The restore afterwards keeps the text from being scaled too.
    p.scale(19.0 / LogoSize.width(), 19.0 / LogoSize.height());
    DrawLogo(p, false);
    p.restore();

    QFont font = QGuiApplication::font();
    font.setBold(true);
    // A size in pixels keeps the text within the strip whatever font size the desktop uses.
    font.setPixelSize(13);
    p.setFont(font);
    const QRectF textArea(26, 0, TitleBarSize.width() - 30, TitleBarSize.height());
    // The shadow goes first, one unit down and right, so that the white text lies on top of it.
    p.setPen(QColor(0, 20, 60, 110));
    p.drawText(textArea.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tasklume"));
    p.setPen(White);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tasklume"));
}

void DrawTitleBlueBar(QPainter& p) {
    DrawTitleBand(p, TitleBlueBarSize.width());
}

// ---------------------------------------------------------------------------
// Rollover buttons: a rounded square, lit on hover, sunken when pushed.
// Translucent, so that they sit on whatever blue is behind them.

void DrawRolloverFrame(QPainter& p, qreal size, RolloverState state) {
    // The defaults are the normal look; the other two states override them. On a 23-unit button
    // the frame runs from 1.5 to 21.5, which leaves room for the outline. After a pushed frame the
    // shift stays on the painter, so the caller draws its mark after this call and nothing that
    // should stay in place.
    QColor fill(255, 255, 255, 30);
    QColor border(255, 255, 255, 95);
    if (state == RolloverState::Over) {
        fill.setAlpha(80);
        border.setAlpha(210);
    } else if (state == RolloverState::Pushed) {
        fill = QColor(0, 16, 48, 95);
        border.setAlpha(160);
    }
    Fill(p, Rounded(QRectF(1.5, 1.5, size - 3, size - 3), 3), fill, border);
    // The pushed picture's mark moves a pixel down and right.
    if (state == RolloverState::Pushed)
        p.translate(1, 1);
}

void DrawHideButton(QPainter& p, RolloverState state) {
    DrawRolloverFrame(p, HideButtonSize.width(), state);
    // A chevron going down onto a bar: "put away into the tray".
    Line(p, {{7.5, 7.5}, {11.5, 11.5}, {15.5, 7.5}}, Stroke(White, 1.8));
    Line(p, {{7.0, 15.5}, {16.0, 15.5}}, Stroke(White, 2.0));
}

void DrawTabButton(QPainter& p, RolloverState state) {
    DrawRolloverFrame(p, TabButtonSize.width(), state);
    Fill(p, Polygon({{6.5, 8.5}, {14.5, 8.5}, {10.5, 12.8}}), White, White, 1.0);
}

// A double chevron in a ring on the quick-actions strip.
void DrawQuickActionsArrow(QPainter& p, bool down) {
    // Unlike the rollover buttons, this picture has an opaque background in the strip's own
    // colour.
    p.fillRect(QRectF(QPointF(0, 0), ChevronSize), StripBlue);
    const QPointF centre(10.5, 10.5);
    Fill(p, Circle(centre, 8.3), QColor(1, 72, 178, 90), White, 1.2);
    const QPen pen = Stroke(White, 1.6);
    // Pointing down, the chevrons start at y 6.9 and 10.9 with tips 3 below. Pointing up they
    // start at 14.1 and 10.1, the same figures mirrored about the centre at 10.5.
    for (int k = 0; k < 2; ++k) {
        if (down) {
            const qreal y = 6.9 + k * 4.0;
            Line(p, {{7.2, y}, {10.5, y + 3.0}, {13.8, y}}, pen);
        } else {
            const qreal y = 14.1 - k * 4.0;
            Line(p, {{7.2, y}, {10.5, y - 3.0}, {13.8, y}}, pen);
        }
    }
}

// ---------------------------------------------------------------------------
// Yellow notes: flat, in the note's own colours, like its title bar.

constexpr QColor NoteTitleBlue(88, 141, 172);
constexpr QColor NoteRuleOlive(153, 153, 102);

// A square as tall as the title bar beside it, with a white cross.
void DrawNoteCloseButton(QPainter& p) {
    // The one-unit pen is centred on a rectangle from 0.5 to 14.5, so the edge covers exactly the
    // outermost unit of the 15-unit square.
    QPen edge(Qt::black, 1.0);
    edge.setJoinStyle(Qt::MiterJoin); // square corners, as the title bar has
    p.setPen(edge);
    p.setBrush(NoteTitleBlue);
    p.drawRect(
        QRectF(0.5, 0.5, NoteCloseButtonSize.width() - 1.0, NoteCloseButtonSize.height() - 1.0));
    const QPen cross = Stroke(White, 1.6);
    Line(p, {{4.5, 4.5}, {10.5, 10.5}}, cross);
    Line(p, {{10.5, 4.5}, {4.5, 10.5}}, cross);
}

// Diagonal rows of raised dots that fill the lower-right corner: square
// dots of whole pixels on an ordinary screen, round ones where the screen
// has the pixels to round them.
void DrawNoteSizeGrip(QPainter& p) {
    constexpr int Rows = 4;
    constexpr int Step = 3;
    const bool round = p.device()->devicePixelRatio() > 1.0;
    const auto dot = [&](const QRectF& place, const QColor& colour) {
        if (round)
            FillPlain(p, Ellipse(place.center(), 1.1, 1.1), colour);
        else
            p.fillRect(place, colour);
    };
    // Row 0 has one dot, in the last column, and row 3 has four, which makes the triangle. The
    // last dot starts at 9 and is 2 wide; its white copy, shifted by one, ends at 12, the full
    // size of the grip.
    for (int row = 0; row < Rows; ++row) {
        for (int column = Rows - 1 - row; column < Rows; ++column) {
            const QRectF place(column * Step, row * Step, 2, 2);
            // The white copy goes first: the olive dot then covers all but its lower and right
            // edge, which gives the raised look.
            dot(place.translated(1, 1), White);
            dot(place, NoteRuleOlive);
        }
    }
}

// ---------------------------------------------------------------------------
// Logo: a checked note on a clipboard (drawn on a 48-unit grid).

void DrawLogo(QPainter& p, bool detailed) {
    // Later shapes cover earlier ones: the clip hides part of the board's top edge, and the check
    // lies over the paper.
    Fill(p, Rounded(QRectF(7.5, 6.5, 33, 39), 4.5), WindowBlue, OutlineNavy, 1.5);
    FillPlain(p, Rounded(QRectF(11.5, 11.5, 25, 30.5), 2), White);
    // The two lines, at y 17 and 37, keep clear of the check's corner points, which lie between
    // 20.5 and 32.
    if (detailed) {
        const QPen line = Stroke(StripBlue, 2.0);
        Line(p, {{16, 17}, {32, 17}}, line);
        Line(p, {{16, 37}, {28, 37}}, line);
    }
    Fill(p, Rounded(QRectF(16.5, 2.5, 15, 8.5), 3), StripBlue, OutlineNavy, 1.5);
    FillPlain(p, Circle({24, 5.8}, 1.6), OutlineNavy);
    // In the title bar the logo is scaled by 19 / 48, so a width of 6.0 comes out at about 2.4
    // units; 4.5 would give 1.8.
    Line(p, {{16.5, 26.5}, {22, 32}, {32.5, 20.5}}, Stroke(DoneGreen, detailed ? 4.5 : 6.0));
}

// ---------------------------------------------------------------------------
// Toolbar pictures (32 x 32)

// A to-do page: blue header and three ticked-box rows.
void DrawTaskPage(QPainter& p) {
    const QPainterPath page = Rounded(QRectF(4.5, 2.5, 20, 26), 2);
    FillPlain(p, page, White);
    p.save();
    // The clip gives the header the page's rounded upper corners. It must be undone before the
    // badge is drawn, because the badge reaches past the page's right edge at 24.5.
    p.setClipPath(page);
    p.fillRect(QRectF(4, 2, 21, 5.5), WindowBlue);
    p.restore();
    p.setPen(Stroke(OutlineNavy));
    p.setBrush(Qt::NoBrush);
    // The outline follows the header so that the blue does not cover it.
    p.drawPath(page);
    for (const qreal y : {12.5, 17.5, 22.5}) {
        p.setPen(Stroke(QColor(92, 125, 184)));
        p.setBrush(White);
        // The box runs from 1.5 above y to 1.5 below, so the text line at y meets its middle.
        p.drawRect(QRectF(7.5, y - 1.5, 3, 3));
        Line(p, {{13, y}, {21.5, y}}, Stroke(StripBlue, 1.6));
    }
}

void DrawBadge(QPainter& p, const QColor& fill, const QColor& outline) {
    // The badge spans 16.5 to 30.5 both ways. Callers centre their marks on the same point, (23.5,
    // 23.5).
    Fill(p, Circle({23.5, 23.5}, 7), fill, outline);
}

void DrawAddTask(QPainter& p) {
    DrawTaskPage(p);
    DrawBadge(p, QColor(52, 168, 83), QColor(30, 110, 52));
    const QPen pen = Stroke(White, 2.4);
    Line(p, {{23.5, 19.8}, {23.5, 27.2}}, pen);
    Line(p, {{19.8, 23.5}, {27.2, 23.5}}, pen);
}

void DrawDeleteTask(QPainter& p) {
    DrawTaskPage(p);
    DrawBadge(p, QColor(224, 68, 58), QColor(160, 36, 28));
    const QPen pen = Stroke(White, 2.4);
    // Each arm reaches 2.6 along both axes, about 3.7 on the diagonal, the same length as the arms
    // of the plus in DrawAddTask.
    Line(p, {{20.9, 20.9}, {26.1, 26.1}}, pen);
    Line(p, {{26.1, 20.9}, {20.9, 26.1}}, pen);
}

void DrawEditTask(QPainter& p) {
    DrawTaskPage(p);
    // A pencil lying from the lower middle up to the right, tip first.
    p.save();
    // The origin becomes the pencil's tip, and the pencil is drawn along the x axis, 21.5 units
    // long. Turned by -45 degrees it points up and to the right, with its far end near (29.7,
    // 13.3).
    p.translate(14.5, 28.5);
    p.rotate(-45);
    const QColor edge(93, 64, 31);
    // The parts meet end to end along the axis: wood to 5.5, shaft to 16.5, metal band to 18.7,
    // rubber to 21.5. A change to one length shifts the parts after it.
    Fill(p, Polygon({{0, 0}, {5.5, -2.6}, {5.5, 2.6}}), QColor(243, 217, 164), edge, 0.8);
    FillPlain(p, Polygon({{0, 0}, {2.0, -0.95}, {2.0, 0.95}}), QColor(55, 71, 79));
    Fill(p, Rounded(QRectF(5.5, -2.6, 11, 5.2), 0.4), QColor(255, 179, 0), edge, 0.8);
    Line(p, {{6, 0}, {16, 0}}, Stroke(QColor(230, 140, 0), 0.8));
    Fill(p, Rounded(QRectF(16.5, -2.6, 2.2, 5.2), 0.3), QColor(176, 190, 197), edge, 0.8);
    Fill(p, Rounded(QRectF(18.7, -2.6, 2.8, 5.2), 1.2), QColor(239, 122, 133), edge, 0.8);
    p.restore();
}

void DrawOpenAttachment(QPainter& p) {
    // A paper clip: one wire, three U-turns, the inner loop inside the outer.
    QPainterPath wire;
    // Each arc's box is placed so that the arc starts where the line before it ends; otherwise
    // arcTo would add a connecting line. The first arc starts at the left of its box, (-1.5, 6),
    // runs through the bottom and ends at (2.5, 6), from where the next line rises.
    wire.moveTo(-1.5, -3);
    wire.lineTo(-1.5, 6);
    wire.arcTo(QRectF(-1.5, 4, 4, 4), 180, 180);
    wire.lineTo(2.5, -8);
    wire.arcTo(QRectF(-5.5, -12, 8, 8), 0, 180);
    wire.lineTo(-5.5, 8);
    wire.arcTo(QRectF(-5.5, 2.5, 11, 11), 180, 180);
    wire.lineTo(5.5, -4);
    p.save();
    p.translate(16, 16);
    p.rotate(40);
    p.setBrush(Qt::NoBrush);
    // The same path is stroked twice, wide and dark and then narrow and light, which gives the
    // wire a bright middle.
    p.setPen(Stroke(QColor(69, 90, 100), 2.6));
    p.drawPath(wire);
    p.setPen(Stroke(QColor(176, 196, 222), 0.9));
    p.drawPath(wire);
    p.restore();
}

void DrawFind(QPainter& p) {
    // The handle is drawn before the lens, whose filled circle and rim then hide its inner end.
    Line(p, {{18.5, 18.5}, {21, 21}}, Stroke(OutlineNavy, 3.5));
    Line(p, {{21, 21}, {27.5, 27.5}}, Stroke(WindowBlue, 5.5));
    Fill(p, Circle({13, 13}, 8.5), QColor(220, 235, 251), OutlineNavy, 2.6);
    p.setPen(Stroke(White, 1.8));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from the right: this arc runs from
    // 100 to 170 degrees, a glint at the upper left of the lens.
    p.drawArc(QRectF(7.5, 7.5, 11, 11), 100 * 16, 70 * 16);
}

void DrawOptions(QPainter& p) {
    const QPointF centre(16, 16);
    QPolygonF outline;
    // Eight teeth 45 degrees apart, four points each. Tooth 0 stands on the inner radius at -15
    // and 15 degrees and has its tip between -8.5 and 8.5; the next tooth begins at 30, leaving a
    // valley of 15 degrees.
    for (int tooth = 0; tooth < 8; ++tooth) {
        const qreal a = tooth * 45.0;
        outline << Polar(centre, 10.5, a - 15) << Polar(centre, 14.0, a - 8.5)
                << Polar(centre, 14.0, a + 8.5) << Polar(centre, 10.5, a + 15);
    }
    QPainterPath gear;
    gear.addPolygon(outline);
    gear.closeSubpath();
    // The hole is cut out of the shape rather than painted, so the background shows through it.
    gear = gear.subtracted(Circle(centre, 4.6));
    Fill(p, gear, QColor(125, 145, 180), QColor(52, 70, 104));
    p.setPen(Stroke(QColor(88, 108, 146), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 7.2, 7.2);
}

void DrawHelp(QPainter& p) {
    Fill(p, Circle({16, 16}, 13.5), WindowBlue, OutlineNavy);
    QPainterPath hook;
    hook.moveTo(11.8, 12.4);
    // A negative sweep runs clockwise: from the left over the top to the lower right, 225 degrees
    // in all. The curve after it leads back to the middle and down into the stem.
    hook.arcTo(QRectF(11.8, 8.2, 8.4, 8.4), 180, -225);
    hook.quadTo(16, 16.6, 16, 19.2);
    p.setPen(Stroke(White, 3.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    FillPlain(p, Circle({16, 23.6}, 1.9), White);
}

// ---------------------------------------------------------------------------
// Command label pictures (16 x 16)

void DrawCategoryListCommand(QPainter& p) {
    const QColor bullets[] = {QColor(229, 57, 53), QColor(67, 160, 71), QColor(30, 136, 229)};
    for (int row = 0; row < 3; ++row) {
        // The rows lie at y 3.5, 8 and 12.5. A bullet is 3.5 tall and starts 1.5 above y, so its
        // middle is at y + 0.25, where the line is drawn.
        const qreal y = 3.5 + row * 4.5;
        Fill(p, Rounded(QRectF(1.5, y - 1.5, 3.5, 3.5), 0.8), bullets[row], OutlineNavy, 0.8);
        Line(p, {{7.5, y + 0.25}, {14.5, y + 0.25}}, Stroke(QColor(90, 110, 144), 1.6));
    }
}

void DrawNewTabCommand(QPainter& p) {
    Fill(p, Polygon({{1.5, 13.5}, {3.2, 3.5}, {10.8, 3.5}, {12.5, 13.5}}), StripBlue, OutlineNavy);
    Fill(p, Circle({11.8, 11.8}, 3.9), QColor(52, 168, 83), QColor(30, 110, 52), 0.9);
    const QPen pen = Stroke(White, 1.5);
    Line(p, {{11.8, 9.9}, {11.8, 13.7}}, pen);
    Line(p, {{9.9, 11.8}, {13.7, 11.8}}, pen);
}

void DrawPurgeCommand(QPainter& p) {
    Fill(p, Rounded(QRectF(6, 1.5, 4, 2), 0.6), QColor(125, 145, 180), OutlineNavy, 0.9);
    Fill(p, Polygon({{3.5, 5.5}, {12.5, 5.5}, {11.5, 14.5}, {4.5, 14.5}}), QColor(184, 199, 224),
         OutlineNavy, 0.9);
    for (const qreal x : {6.3, 8.0, 9.7})
        Line(p, {{x, 7.5}, {x, 12.5}}, Stroke(QColor(90, 110, 144), 0.9));
    // The lid comes last and covers the outlines of the handle above it and the bin below, which
    // touch it at 3.5 and 5.5.
    Fill(p, Rounded(QRectF(2, 3.5, 12, 2), 0.6), QColor(125, 145, 180), OutlineNavy, 0.9);
}

// Indexed by the value of ToolbarPicture, so the order must follow that enum. A value past the end
// makes at() throw std::out_of_range.
constexpr std::array<TDrawFunction, 7> ToolbarPainters = {
    DrawAddTask, DrawEditTask, DrawDeleteTask, DrawOpenAttachment, DrawFind, DrawOptions, DrawHelp,
};

// Indexed by the value of CommandPicture in the same way.
constexpr std::array<TDrawFunction, 3> CommandPainters = {
    DrawCategoryListCommand,
    DrawNewTabCommand,
    DrawPurgeCommand,
};

// ---------------------------------------------------------------------------
// Welcome and About windows: the product and maker logos and the pictures
// beside the welcome window's links (32 x 32).

// A name in bold with a line of small print under it, as the two logos
// carry beside their emblem. Each is drawn at the largest size up to its
// own at which it fits into `width`: the fonts differ from desktop to
// desktop, the picture does not.
struct TLogoText {
    QString Name;
    // The largest size to use; FittedFont may choose a smaller one. The same holds for LinePixels.
    int NamePixels;
    QColor NameColour;
    QString Line;
    int LinePixels;
    QColor LineColour;
    qreal LineSpacing; // extra pixels between the letters of the line
};

QFont FittedFont(QFont font, const QString& text, qreal width, int pixelSize) {
    // Tries each size from `pixelSize` down to 7 and stops at the first that fits. If even 7 is
    // too wide the font stays at 7 and the text is wider than asked; a `pixelSize` of 6 or less
    // leaves the font as it came.
    for (; pixelSize > 6; --pixelSize) {
        font.setPixelSize(pixelSize);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

// `nameBottom` is where the name stands; the line begins just below it.
void DrawLogoText(QPainter& p, qreal left, qreal width, qreal nameBottom, const TLogoText& text) {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    p.setFont(FittedFont(font, text.Name, width, text.NamePixels));
    p.setPen(text.NameColour);
    // Aligned to the bottom of its box, so a name that had to shrink still stands at `nameBottom`,
    // right above the line.
    p.drawText(QRectF(left, 0, width, nameBottom), Qt::AlignLeft | Qt::AlignBottom, text.Name);

    font.setBold(false);
    // The spacing is set before fitting, because it adds to the width that FittedFont measures.
    font.setLetterSpacing(QFont::AbsoluteSpacing, text.LineSpacing);
    p.setFont(FittedFont(font, text.Line, width, text.LinePixels));
    p.setPen(text.LineColour);
    p.drawText(QRectF(left + 1, nameBottom + 1, width, text.LinePixels + 3),
               Qt::AlignLeft | Qt::AlignTop, text.Line);
}

void DrawProductLogo(QPainter& p) {
    p.save();
    // The logo keeps its 48 units here and leaves a margin of 2 above and below in the height of
    // 52. The text gets the width from 58 to 228, that is 170 units.
    p.translate(2, 2);
    DrawLogo(p, true);
    p.restore();
    constexpr qreal TextLeft = 58;
    DrawLogoText(p, TextLeft, ProductLogoSize.width() - TextLeft - 2, 36,
                 {QStringLiteral("Tasklume"), 30, OutlineNavy,
                  QStringLiteral("to-do lists and reminders"), 11, WindowBlue, 0});
}

// A gold bell ringing, with its clapper below.
void DrawReminderBell(QPainter& p) {
    QPainterPath bell;
    // The right half mirrors the left about x = 16, so a point at 9 has its partner at 23. Both
    // halves must change together.
    bell.moveTo(6, 24);
    bell.cubicTo(9, 21, 8, 16, 9, 12);
    bell.cubicTo(10, 7, 13, 5, 16, 5);
    bell.cubicTo(19, 5, 22, 7, 23, 12);
    bell.cubicTo(24, 16, 23, 21, 26, 24);
    bell.closeSubpath();
    QLinearGradient gold(0, 5, 0, 24);
    gold.setColorAt(0, QColor(255, 226, 110));
    gold.setColorAt(1, QColor(222, 160, 24));
    p.setPen(QPen(QColor(140, 94, 10), 1.3));
    p.setBrush(gold);
    p.drawPath(bell);
    // The rim, clapper and knob use the bell's gradient, which is fixed to y 5 to 24. Beyond that
    // range the end colours go on, so the clapper is dark gold and the top of the knob light.
    p.drawRoundedRect(QRectF(5, 23.5, 22, 3), 1.5, 1.5);
    p.drawEllipse(QRectF(13.5, 26, 5, 4.5));
    p.drawEllipse(QRectF(14.5, 2.5, 3, 3));
    // Ringing marks on both sides.
    p.setPen(QPen(QColor(200, 60, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The left mark runs from 100 to 260 degrees and the right one from -80 to 80, so both bulge
    // away from the bell.
    p.drawArc(QRectF(1, 7, 6, 12), 100 * 16, 160 * 16);
    p.drawArc(QRectF(25, 7, 6, 12), -80 * 16, 160 * 16);
}

// A rounded teal square with a white "K", and the maker's name beside it.
void DrawMakerLogo(QPainter& p) {
    const QRectF emblem(2.5, 4.5, 35, 35);
    QLinearGradient fill(emblem.topLeft(), emblem.bottomRight());
    fill.setColorAt(0.0, QColor(38, 166, 154));
    fill.setColorAt(1.0, QColor(21, 101, 192));
    p.setPen(Stroke(QColor(13, 71, 161), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(emblem, 7, 7);
    const QPen letter = Stroke(White, 4.2);
    Line(p, {{14, 12}, {14, 32}}, letter);
    Line(p, {{27.5, 12}, {16.5, 22}, {28, 32}}, letter);
    constexpr qreal TextLeft = 45;
    // The name and line share 150 - 45 - 1 = 104 units beside the emblem.
    DrawLogoText(p, TextLeft, MakerLogoSize.width() - TextLeft - 1, 28,
                 {QStringLiteral("Korvane"), 22, QColor(38, 50, 56), QStringLiteral("software"), 10,
                  QColor(21, 101, 192), 1.5});
}

// A green disc with a white arrow: off you go.
void DrawStartUsing(QPainter& p) {
    Fill(p, Circle({16, 16}, 13.5), DoneGreen, QColor(27, 110, 48));
    Fill(p,
         Polygon(
             {{8.5, 13.5}, {16, 13.5}, {16, 8.5}, {24.5, 16}, {16, 23.5}, {16, 18.5}, {8.5, 18.5}}),
         White, White, 1.0);
}

// The category globe, drawn at twice its size.
void DrawWebSite(QPainter& p) {
    // DrawGlobe works on a 16-unit grid, so doubling fills the 32 units of a welcome picture.
    p.scale(2, 2);
    DrawGlobe(p);
}

// A compass for the tour around the program.
void DrawQuickTour(QPainter& p) {
    const QPointF centre(16, 16);
    Fill(p, Circle(centre, 13.5), QColor(255, 248, 225), OutlineNavy, 2.0);
    const QPen tick = Stroke(OutlineNavy, 1.2);
    // Four marks at 0, 90, 180 and 270 degrees, each from 9.8 to 12 units out, inside the rim at
    // 13.5.
    for (int quarter = 0; quarter < 4; ++quarter)
        Line(p, {Polar(centre, 9.8, quarter * 90.0), Polar(centre, 12.0, quarter * 90.0)}, tick);
    p.save();
    // The needle is described around the origin, so moving the origin to the centre makes it turn
    // about its own middle. Its red and blue halves share their base there.
    p.translate(centre);
    p.rotate(40);
    FillPlain(p, Polygon({{0, -10.5}, {3.2, 0}, {-3.2, 0}}), QColor(229, 57, 53));
    FillPlain(p, Polygon({{0, 10.5}, {3.2, 0}, {-3.2, 0}}), StripBlue);
    p.restore();
    FillPlain(p, Circle(centre, 1.8), OutlineNavy);
}

// Two speech bubbles: someone answers.
void DrawSupport(QPainter& p) {
    QPainterPath back = Rounded(QRectF(12.5, 4.5, 17, 13), 4);
    back.addPolygon(QPolygonF({{23, 16}, {26.5, 21.5}, {19, 17}}));
    // The tail overlaps the rounded box. simplified() merges the two; without it the outline would
    // run through the join, and the path's odd-even filling would leave the overlap empty.
    Fill(p, back.simplified(), White, QColor(92, 125, 184), 1.2);
    QPainterPath front = Rounded(QRectF(2.5, 10.5, 19, 14), 4);
    front.addPolygon(QPolygonF({{7, 23}, {5, 29}, {12.5, 24}}));
    // Drawn second so that the blue bubble covers the corner of the white one.
    Fill(p, front.simplified(), WindowBlue, OutlineNavy, 1.2);
    for (const qreal x : {7.5, 12.0, 16.5})
        FillPlain(p, Circle({x, 17.5}, 1.5), White);
}

// Indexed by the value of WelcomePicture. The last two pictures are shared with the toolbar, which
// uses the same 32-unit grid.
constexpr std::array<TDrawFunction, 6> WelcomePainters = {
    DrawStartUsing, DrawWebSite, DrawQuickTour, DrawSupport, DrawOptions, DrawHelp,
};

// ---------------------------------------------------------------------------
// The task editor's due strip: a clock face.

void DrawDueClock(QPainter& p) {
    p.setPen(QPen(OutlineNavy, 1.2));
    p.setBrush(White);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(OutlineNavy, 1.4, Qt::SolidLine, Qt::RoundCap));
    // The longer hand points straight up and the shorter one to the lower right, about four
    // o'clock.
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

// ---------------------------------------------------------------------------
// The cache

enum class TPixmapKey {
    TitleBar,
    TitleBlueBar,
    // RolloverKey adds the state's value to the first of these three, so they must stay next to
    // each other and in the order of RolloverState. The same goes for the three tab keys.
    HideNormal,
    HideOver,
    HidePushed,
    TabNormal,
    TabOver,
    TabPushed,
    ChevronDown,
    ChevronUp,
    Logo,
    NoteCloseButton,
    NoteSizeGrip,
    ProductLogo,
    MakerLogo,
    MenuBarLogo,
    ReminderBell,
    DueClock,
    // Must stay last: WelcomeIcon adds the picture's value to it, and the six pictures take the
    // values 18 to 23, which have no names here. A key placed after it would share a value with
    // one of them.
    FirstWelcomeIcon, // the welcome pictures follow in the order of WelcomePicture
};

struct TPictureCache {
    // The pixmaps drawn so far, by pixel ratio.
    QHash<qreal, QHash<TPixmapKey, QPixmap>> Pixmaps;
    // Icons need no ratio in their key, since their engine draws for each ratio itself.
    QHash<int, QIcon> ToolbarIcons;
    QHash<int, QIcon> CommandIcons;
    QIcon AppIcon;
    // Whether ClearCache is registered for the present application object.
    bool ClearRoutineAdded = false;
};

TPictureCache& Cache();

// Pixmaps must not outlive the application object that made them.
void ClearCache() {
    // The fresh cache also has ClearRoutineAdded false, so if the process makes another
    // application object, the next use registers this routine again.
    Cache() = TPictureCache{};
}

TPictureCache& Cache() {
    static TPictureCache cache;
    // Checked on each access rather than once per process, because the flag goes back to false
    // when the cache is cleared.
    if (!cache.ClearRoutineAdded) {
        cache.ClearRoutineAdded = true;
        qAddPostRoutine(ClearCache);
    }
    return cache;
}

template <typename TDraw>
QPixmap CachedPixmap(TPixmapKey key, QSize designSize, qreal ratio, TDraw&& draw) {
    // Written as a negation so that NaN is caught along with zero and negative ratios. NaN does
    // not equal itself, so as a key it would never be found again.
    if (!(ratio > 0))
        ratio = 1.0;
    // `draw` must not ask for another cached pixmap: a new ratio could make the outer table grow
    // and move the inner one that `drawn` refers to.
    QHash<TPixmapKey, QPixmap>& drawn = Cache().Pixmaps[ratio];
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd())
        found = drawn.insert(key, Render(designSize, ratio, std::forward<TDraw>(draw)));
    return *found;
}

TPixmapKey RolloverKey(TPixmapKey normal, RolloverState state) {
    // HideNormal is 2, so a state with the value 2 gives 4, HidePushed.
    return static_cast<TPixmapKey>(static_cast<int>(normal) + static_cast<int>(state));
}

} // namespace

qreal ScreenRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen one design unit counts as one pixel.
    return screen ? screen->devicePixelRatio() : 1.0;
}

QPixmap TitleBar(qreal ratio) {
    return CachedPixmap(TPixmapKey::TitleBar, TitleBarSize, ratio, DrawTitleBar);
}

QPixmap TitleBlueBar(qreal ratio) {
    return CachedPixmap(TPixmapKey::TitleBlueBar, TitleBlueBarSize, ratio, DrawTitleBlueBar);
}

QPixmap HideButton(RolloverState state, qreal ratio) {
    // The state goes into the key as well as into the drawing; with one key for all states, the
    // look drawn first would be shown for the others too.
    return CachedPixmap(RolloverKey(TPixmapKey::HideNormal, state), HideButtonSize, ratio,
                        [state](QPainter& p) { DrawHideButton(p, state); });
}

QPixmap TabButton(RolloverState state, qreal ratio) {
    return CachedPixmap(RolloverKey(TPixmapKey::TabNormal, state), TabButtonSize, ratio,
                        [state](QPainter& p) { DrawTabButton(p, state); });
}

QPixmap ChevronDown(qreal ratio) {
    return CachedPixmap(TPixmapKey::ChevronDown, ChevronSize, ratio,
                        [](QPainter& p) { DrawQuickActionsArrow(p, true); });
}

QPixmap ChevronUp(qreal ratio) {
    return CachedPixmap(TPixmapKey::ChevronUp, ChevronSize, ratio,
                        [](QPainter& p) { DrawQuickActionsArrow(p, false); });
}

QPixmap NoteCloseButton(qreal ratio) {
    return CachedPixmap(TPixmapKey::NoteCloseButton, NoteCloseButtonSize, ratio,
                        DrawNoteCloseButton);
}

QPixmap NoteSizeGrip(qreal ratio) {
    return CachedPixmap(TPixmapKey::NoteSizeGrip, NoteSizeGripSize, ratio, DrawNoteSizeGrip);
}

QPixmap Logo(qreal ratio) {
    // Drawn at its design size of 48, so it has room for the detailed form.
    return CachedPixmap(TPixmapKey::Logo, LogoSize, ratio, [](QPainter& p) { DrawLogo(p, true); });
}

QPixmap ProductLogo(qreal ratio) {
    return CachedPixmap(TPixmapKey::ProductLogo, ProductLogoSize, ratio, DrawProductLogo);
}

QPixmap MakerLogo(qreal ratio) {
    return CachedPixmap(TPixmapKey::MakerLogo, MakerLogoSize, ratio, DrawMakerLogo);
}

QPixmap ReminderBell(qreal ratio) {
    return CachedPixmap(TPixmapKey::ReminderBell, QSize(32, 32), ratio, DrawReminderBell);
}

QPixmap DueClock(qreal ratio) {
    return CachedPixmap(TPixmapKey::DueClock, SmallIconSize, ratio, DrawDueClock);
}

QPixmap MenuBarLogo(qreal ratio) {
    // The scales are 68 / 150 = 0.453 and 20 / 44 = 0.455, near enough to keep the logo's shape.
    // It has a key of its own because MakerLogo is kept at full size.
    constexpr QSize size(68, 20);
    return CachedPixmap(TPixmapKey::MenuBarLogo, size, ratio, [size](QPainter& p) {
        p.scale(qreal(size.width()) / MakerLogoSize.width(),
                qreal(size.height()) / MakerLogoSize.height());
        DrawMakerLogo(p);
    });
}

QPixmap WelcomeIcon(WelcomePicture picture, qreal ratio) {
    const int index = static_cast<int>(picture);
    const auto key =
        static_cast<TPixmapKey>(static_cast<int>(TPixmapKey::FirstWelcomeIcon) + index);
    // The painter is looked up before the cache is searched, so a value outside WelcomePainters
    // throws and leaves no entry behind.
    return CachedPixmap(key, WelcomeIconSize, ratio, WelcomePainters.at(index));
}

void PaintAppIcon(QPainter& painter, qreal size) {
    // The painter may be the caller's own, so the scale and render hints set here are undone at
    // the end.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // `size` is in the painter's units, not device pixels: a 16-unit icon at ratio 2 covers 32
    // pixels but still gets the simple form.
    painter.scale(size / LogoSize.width(), size / LogoSize.height());
    // Small sizes leave out the lines on the note and draw a bolder check.
    DrawLogo(painter, size >= 32);
    painter.restore();
}

QIcon AppIcon() {
    TPictureCache& cache = Cache();
    if (cache.AppIcon.isNull()) {
        // These sizes are what the icon reports as available; other sizes are drawn just as well
        // when asked for.
        const QList<QSize> usualSizes = {{16, 16}, {22, 22}, {24, 24},
                                         {32, 32}, {48, 48}, {64, 64}};
        cache.AppIcon =
            SizedIcon(usualSizes, [](QPainter& p, qreal side) { PaintAppIcon(p, side); });
    }
    return cache.AppIcon;
}

QIcon ToolbarIcon(ToolbarPicture picture) {
    const int index = static_cast<int>(picture);
    // Looking up a missing entry inserts a null icon, which is then filled in through the
    // reference. DrawnIcon just stores the drawing function and does not touch this table, so the
    // reference stays valid.
    QIcon& icon = Cache().ToolbarIcons[index];
    if (icon.isNull())
        icon = DrawnIcon(ToolbarIconSize, ToolbarPainters.at(index));
    return icon;
}

QIcon CommandIcon(CommandPicture picture) {
    const int index = static_cast<int>(picture);
    // Works as in ToolbarIcon, with pictures on the 16-unit grid.
    QIcon& icon = Cache().CommandIcons[index];
    if (icon.isNull())
        icon = DrawnIcon(SmallIconSize, CommandPainters.at(index));
    return icon;
}

} // namespace Pictures
