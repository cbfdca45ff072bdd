/*
 * Drives the rollover, link label, panel and gradient widgets through hand-made pointer events and
 * simulated clicks, then checks either what their getters and signals report or the pixels they
 * paint. Enter and leave events are sent directly to the widget, so the real pointer's position
 * plays no part. Pictures are compared by identity and painted results by exact colour. The
 * widgets and pixmaps need a running QApplication.
 */
#include "widgets/DaGradientU.h"
#include "widgets/DaLinkLabelU.h"
#include "widgets/DaPanelU.h"
#include "widgets/DaRolloverU.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void PointerEnters(QWidget* widget) {
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and callers can check the widget on the next line.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(widget, &enter);
}

void PointerLeaves(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// Every call creates a separate pixmap with its own cache key, so two pictures never count as the
// same one, even in equal colours.
QPixmap Picture(Qt::GlobalColor color) {
    QPixmap picture(8, 8);
    picture.fill(color);
    return picture;
}

// Which of the pictures is current, by identity.
bool Shows(const TDaRollover& rollover, const QPixmap& picture) {
    // Copies of a QPixmap share their cache key until one is modified, so this holds only if the
    // widget hands back the picture it was given, not a redrawn or scaled one.
    return rollover.CurrentPicture().cacheKey() == picture.cacheKey();
}

QImage Rendered(QWidget& widget) {
    // RGB32 stores full alpha for every pixel, which lets pixel() be compared directly with qRgb()
    // and QColor::rgb().
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Starts each test with just the normal and pushed pictures set. Tests add the over and disabled
// pictures themselves, because the fallbacks without them are checked too.
class Rollover : public ::testing::Test {
protected:
    void SetUp() override {
        rollover.SetNormalPicture(normal);
        rollover.SetPushedPicture(pushed);
        rollover.resize(8, 8);
        rollover.show();
    }

    TDaRollover rollover;
    const QPixmap normal = Picture(Qt::blue);
    const QPixmap over = Picture(Qt::green);
    const QPixmap pushed = Picture(Qt::red);
    const QPixmap disabled = Picture(Qt::gray);
};

TEST_F(Rollover, FollowsThePointerAndTheButton) {
    rollover.SetOverPicture(over);
    EXPECT_TRUE(Shows(rollover, normal)) << "a new over picture shows only from the next change";
    PointerEnters(&rollover);
    EXPECT_TRUE(Shows(rollover, over));
    QSignalSpy clicks(&rollover, &TDaRollover::clicked);
    QTest::mousePress(&rollover, Qt::LeftButton);
    EXPECT_TRUE(Shows(rollover, pushed));
    // Without a position QTest uses the widget's centre, so the release lands inside and counts as
    // a click. No leave event has come yet, hence the over picture returns rather than the normal
    // one.
    QTest::mouseRelease(&rollover, Qt::LeftButton);
    EXPECT_TRUE(Shows(rollover, over));
    EXPECT_EQ(clicks.count(), 1);
    PointerLeaves(&rollover);
    EXPECT_TRUE(Shows(rollover, normal));
}

TEST_F(Rollover, WithoutAnOverPictureKeepsShowingTheNormalOne) {
    PointerEnters(&rollover);
    EXPECT_TRUE(Shows(rollover, normal));
    QTest::mouseClick(&rollover, Qt::LeftButton);
    EXPECT_TRUE(Shows(rollover, normal));
}

TEST_F(Rollover, ShowsTheDisabledPictureFromTheNextStateChange) {
    rollover.SetOverPicture(over);
    rollover.SetDisabledPicture(disabled);
    rollover.setEnabled(false);
    // Disabling alone does not choose a new picture. The enter event that follows does, and
    // leaving keeps the disabled one.
    EXPECT_TRUE(Shows(rollover, normal));
    PointerEnters(&rollover);
    EXPECT_TRUE(Shows(rollover, disabled));
    PointerLeaves(&rollover);
    EXPECT_TRUE(Shows(rollover, disabled));
}

TEST_F(Rollover, WithoutADisabledPictureADisabledOneChoosesAsWhenEnabled) {
    rollover.SetOverPicture(over);
    rollover.setEnabled(false);
    PointerEnters(&rollover);
    EXPECT_TRUE(Shows(rollover, over));
    PointerLeaves(&rollover);
    EXPECT_TRUE(Shows(rollover, normal));
}

TEST_F(Rollover, PaintsTheCurrentPictureUnscaledAtTheTopLeft) {
    // The widget is twice the picture's size: (7, 7) is the picture's last pixel and (8, 8) the
    // first beyond it, which a stretched picture would turn blue.
    rollover.resize(16, 16);
    const QImage image = Rendered(rollover);
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_EQ(image.pixel(7, 7), QColor(Qt::blue).rgb());
    EXPECT_NE(image.pixel(8, 8), QColor(Qt::blue).rgb());
}

TEST(DaLinkLabel, UnderlinesUnderThePointerAndKeepsTheOtherStyles) {
    TDaLinkLabel label(QStringLiteral("<b>Tasklume on the Web</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    // Bold is set after construction, so a label that restored a font remembered from its creation
    // would lose it on enter or leave.
    QFont bold = label.font();
    bold.setBold(true);
    label.setFont(bold);
    label.SetColorNormal(Qt::darkBlue);
    label.SetColorActive(QColor(0x99, 0xB4, 0xD1));
    EXPECT_EQ(label.TextColor(), QColor(Qt::black)) << "new colours wait for the pointer";

    PointerEnters(&label);
    EXPECT_EQ(label.TextColor(), QColor(0x99, 0xB4, 0xD1));
    EXPECT_TRUE(label.font().underline());
    EXPECT_TRUE(label.font().bold());

    PointerLeaves(&label);
    EXPECT_EQ(label.TextColor(), QColor(Qt::darkBlue));
    EXPECT_FALSE(label.font().underline());
    EXPECT_TRUE(label.font().bold());
}

TEST(DaPanel, DrawsItsOutlineOnlyWhenShowBorderIsOn) {
    TDaPanel panel;
    panel.resize(20, 10);
    panel.SetColor(Qt::white);
    panel.SetBorderColor(Qt::red);
    const QImage plain = Rendered(panel);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(plain.pixel(x, y), qRgb(255, 255, 255)) << x << ", " << y;

    panel.SetShowBorder(true);
    const QImage outlined = Rendered(panel);
    // In a 20 x 10 panel (19, 9) is the last pixel, so the outline must lie inside the widget.
    // White at (1, 1) shows that it is one pixel thick.
    EXPECT_EQ(outlined.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(outlined.pixel(19, 9), qRgb(255, 0, 0));
    EXPECT_EQ(outlined.pixel(10, 0), qRgb(255, 0, 0));
    EXPECT_EQ(outlined.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(DaPanel, ReportsThePointerEnteringAndLeavingWithItself) {
    TDaPanel panel;
    QSignalSpy entered(&panel, &TDaPanel::mouseEntered);
    QSignalSpy left(&panel, &TDaPanel::mouseLeft);
    PointerEnters(&panel);
    PointerLeaves(&panel);
    ASSERT_EQ(entered.count(), 1);
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).value<TDaPanel*>(), &panel);
    EXPECT_EQ(left.at(0).at(0).value<TDaPanel*>(), &panel);
}

TEST(DaGradient, PaintsOneColourStepPerColumnOrRow) {
    TDaGradient gradient;
    gradient.SetColorStart(Qt::black);
    gradient.SetColorEnd(Qt::white);
    gradient.resize(2, 3);
    // Two columns give a step of 255 / 2 = 127.5 per channel: the first is truncated to 127 and
    // the second reaches 255. Horizontal is the state a new gradient starts in.
    const QImage columns = Rendered(gradient);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(columns.pixel(0, y), qRgb(127, 127, 127));
        EXPECT_EQ(columns.pixel(1, y), qRgb(255, 255, 255));
    }

    gradient.SetIsHorizontal(false);
    gradient.resize(3, 2);
    const QImage rows = Rendered(gradient);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(rows.pixel(x, 0), qRgb(127, 127, 127));
        EXPECT_EQ(rows.pixel(x, 1), qRgb(255, 255, 255));
    }
}

TEST(DaGradient, EqualColoursPaintOneColourEverywhere) {
    TDaGradient gradient;
    const QColor cream(255, 251, 240);
    gradient.SetColorStart(cream);
    gradient.SetColorEnd(cream);
    // 37 columns would show any rounding drift between equal colours as a stray column.
    gradient.resize(37, 5);
    const QImage image = Rendered(gradient);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(image.pixel(x, y), cream.rgb()) << x << ", " << y;
}
