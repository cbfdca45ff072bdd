#include "ui/common/Pictures.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// On a dense screen every picture is drawn for the device pixels it covers,
// not enlarged from its design-size drawing.

using namespace Pictures;

namespace {

struct TPixmapCase {
    std::string Name;
    std::function<QPixmap(qreal ratio)> At;
    // A plain band of colour has no edges that a denser drawing could
    // sharpen; it is only checked for its pixels.
    bool Plain = false;
};

// Every picture that is drawn as a pixmap.
std::vector<TPixmapCase> EveryPixmap() {
    std::vector<TPixmapCase> cases = {
        {"title bar", TitleBar},
        {"title blue bar", TitleBlueBar, true},
        {"chevron down", ChevronDown},
        {"chevron up", ChevronUp},
        {"note close button", NoteCloseButton},
        {"note size grip", NoteSizeGrip},
        {"logo", Logo},
        {"product logo", ProductLogo},
        {"maker logo", MakerLogo},
        {"menu bar logo", MenuBarLogo},
        {"reminder bell", ReminderBell},
        {"due clock", DueClock},
    };
    const std::pair<const char*, RolloverState> states[] = {
        {"normal", RolloverState::Normal},
        {"over", RolloverState::Over},
        {"pushed", RolloverState::Pushed},
    };
    for (const auto& [name, state] : states) {
        cases.push_back({std::string("hide button, ") + name, [state](qreal r) {
                             return HideButton(state, r);
                         }});
        cases.push_back({std::string("tab button, ") + name, [state](qreal r) {
                             return TabButton(state, r);
                         }});
    }
    for (int i = 0; i <= static_cast<int>(WelcomePicture::Help); ++i)
        cases.push_back({"welcome picture " + std::to_string(i), [i](qreal r) {
                             return WelcomeIcon(static_cast<WelcomePicture>(i), r);
                         }});
    return cases;
}

struct TIconCase {
    QString Name;
    QIcon Icon;
    QSize Size; // as the program shows it
};

// Every icon, at the sizes the program shows it.
std::vector<TIconCase> EveryIcon() {
    std::vector<TIconCase> cases;
    for (const int side : {16, 22, 32, 48})
        cases.push_back({QStringLiteral("program icon"), AppIcon(), {side, side}});
    for (int i = 0; i <= static_cast<int>(ToolbarPicture::Help); ++i) {
        const QIcon icon = ToolbarIcon(static_cast<ToolbarPicture>(i));
        cases.push_back({QStringLiteral("toolbar icon %1").arg(i), icon, {32, 32}});
        cases.push_back({QStringLiteral("toolbar icon %1 in a menu").arg(i), icon, {16, 16}});
    }
    for (int i = 0; i <= static_cast<int>(CommandPicture::PurgeFinishedTasks); ++i) {
        const QIcon icon = CommandIcon(static_cast<CommandPicture>(i));
        cases.push_back({QStringLiteral("command icon %1").arg(i), icon, {16, 16}});
        // The master list's dialogs show its picture in their header.
        cases.push_back({QStringLiteral("command icon %1 in a header").arg(i), icon, {32, 32}});
    }
    for (int i = HighPriorityIcon; i <= LastCategoryIcon; ++i)
        cases.push_back({QStringLiteral("task icon %1").arg(i), TaskIcon(i), {16, 16}});
    cases.push_back({QStringLiteral("repeat mark"), RepeatIcon(), {16, 16}});
    return cases;
}

QImage Premultiplied(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The squared change of colour from each pixel to its neighbours: an edge
// drawn at the device's own density changes in one step and counts more
// than the same edge spread over two pixels by enlarging.
double EdgeEnergy(const QImage& image) {
    const auto step = [](QRgb a, QRgb b) {
        const int channels[] = {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b),
                                qAlpha(a) - qAlpha(b)};
        double sum = 0;
        for (const int c : channels)
            sum += double(c) * c;
        return sum;
    };
    double energy = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x + 1 < image.width())
                energy += step(image.pixel(x, y), image.pixel(x + 1, y));
            if (y + 1 < image.height())
                energy += step(image.pixel(x, y), image.pixel(x, y + 1));
        }
    }
    return energy;
}

// What is wrong with `dense`, meant as the design-size picture `single`
// drawn for `ratio`; empty when nothing is.
QString DensityFault(const QPixmap& dense, const QPixmap& single, qreal ratio, bool plain) {
    const QSize design = single.size();
    const QSize pixels(qCeil(design.width() * ratio), qCeil(design.height() * ratio));
    if (!qFuzzyCompare(dense.devicePixelRatio(), ratio))
        return QStringLiteral("has the pixel ratio %1").arg(dense.devicePixelRatio());
    if (dense.size() != pixels)
        return QStringLiteral("has %1 x %2 pixels instead of %3 x %4")
            .arg(dense.width())
            .arg(dense.height())
            .arg(pixels.width())
            .arg(pixels.height());
    const QImage drawn = Premultiplied(dense);
    const QImage base = Premultiplied(single);
    if (drawn == base.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        return QStringLiteral("is the design-size picture with its pixels repeated");
    const QImage smoothed = base.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (drawn == smoothed)
        return QStringLiteral("is the design-size picture enlarged and smoothed");
    if (!plain && EdgeEnergy(drawn) <= EdgeEnergy(smoothed))
        return QStringLiteral("is no sharper than the design-size picture enlarged");
    return {};
}

constexpr qreal kRatios[] = {1.5, 2.0, 3.0};

} // namespace

TEST(PictureDensity, EveryPixmapIsDrawnForThePixelRatioAskedFor) {
    for (const TPixmapCase& c : EveryPixmap()) {
        const QPixmap single = c.At(1.0);
        ASSERT_FALSE(single.isNull()) << c.Name;
        EXPECT_EQ(single.devicePixelRatio(), 1.0) << c.Name;
        for (const qreal ratio : kRatios) {
            const QString fault = DensityFault(c.At(ratio), single, ratio, c.Plain);
            EXPECT_TRUE(fault.isEmpty()) << c.Name << " at " << ratio << " " << fault.toStdString();
        }
    }
}

TEST(PictureDensity, EveryIconIsDrawnForTheSizeAndRatioItIsShownAt) {
    for (const TIconCase& c : EveryIcon()) {
        const QPixmap single = c.Icon.pixmap(c.Size, 1.0);
        ASSERT_EQ(single.size(), c.Size) << c.Name.toStdString();
        for (const qreal ratio : kRatios) {
            const QString fault = DensityFault(c.Icon.pixmap(c.Size, ratio), single, ratio, false);
            EXPECT_TRUE(fault.isEmpty())
                << c.Name.toStdString() << " at " << ratio << " " << fault.toStdString();
        }
    }
}

// Lists and menus paint their icons straight onto the window.
TEST(PictureDensity, AnIconPaintedOnADenseWindowIsDrawnForItsPixels) {
    const QIcon icon = TaskIcon(FirstCategoryIcon);
    QImage window(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(2.0);
    window.fill(Qt::transparent);
    QPainter painter(&window);
    icon.paint(&painter, QRect(2, 2, 16, 16));
    painter.end();
    const QImage expected = Premultiplied(icon.pixmap(QSize(16, 16), 2.0));
    EXPECT_EQ(window.copy(4, 4, 32, 32), expected);
}

TEST(PictureDensity, ADisabledIconIsGreyedAtItsOwnDensity) {
    const QIcon icon = ToolbarIcon(ToolbarPicture::EditTask);
    const QPixmap normal = icon.pixmap(QSize(32, 32), 2.0, QIcon::Normal);
    const QPixmap disabled = icon.pixmap(QSize(32, 32), 2.0, QIcon::Disabled);
    EXPECT_EQ(disabled.size(), QSize(64, 64));
    EXPECT_EQ(disabled.devicePixelRatio(), 2.0);
    EXPECT_NE(Premultiplied(disabled), Premultiplied(normal));
}

// Without a ratio, pictures are drawn for the screen the program runs on:
// twice the pixels on a screen of twice the density.
TEST(PictureDensity, PicturesAreDrawnForTheScreenUnlessAskedOtherwise) {
    const qreal screen = ScreenRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_EQ(screen, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    EXPECT_EQ(TitleBar().devicePixelRatio(), screen);
    EXPECT_EQ(TitleBar().size(), QSize(296, 23) * screen);
    EXPECT_EQ(ProductLogo().size(), QSize(230, 52) * screen);
    const QPixmap header = ToolbarIcon(ToolbarPicture::Options).pixmap(QSize(32, 32));
    EXPECT_EQ(header.devicePixelRatio(), screen);
    EXPECT_EQ(header.size(), QSize(32, 32) * screen);
}
