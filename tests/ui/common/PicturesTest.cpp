/*
 * Checks the pictures and icons for their design sizes, for something visible in them, for
 * differences between variants and for reuse of a drawn pixmap. ImageOf turns a pixmap or icon
 * into a QImage first, since that is the form in which pixels are counted and compared. The
 * pixmaps are asked for without a ratio and so follow the screen's density, which is why their
 * sizes are compared in device-independent units.
 */
#include "ui/common/Pictures.h"

#include "support/PictureImages.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace Pictures;

namespace {

// One visible pixel is enough: this tells a drawn picture from a blank one and says nothing about
// how it looks.
bool HasVisiblePixels(const QImage& image) {
    return VisiblePixels(image) > 0;
}

} // namespace

TEST(Pictures, EachPictureHasItsDesignSizeAndIsNotBlank) {
    struct TCase {
        const char* Name;
        QPixmap Picture;
        QSize Size;
    };
    const TCase cases[] = {
        {"title bar", TitleBar(), {296, 23}},
        {"hide button, normal", HideButton(RolloverState::Normal), {23, 23}},
        {"hide button, over", HideButton(RolloverState::Over), {23, 23}},
        {"hide button, pushed", HideButton(RolloverState::Pushed), {23, 23}},
        {"tab button, normal", TabButton(RolloverState::Normal), {21, 21}},
        {"tab button, over", TabButton(RolloverState::Over), {21, 21}},
        {"tab button, pushed", TabButton(RolloverState::Pushed), {21, 21}},
        {"chevron down", ChevronDown(), {21, 21}},
        {"chevron up", ChevronUp(), {21, 21}},
        {"logo", Logo(), {48, 48}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // On a screen of ratio 2 the title bar has 592 x 46 pixels, and dividing by the ratio
        // gives 296 x 23 again. The result is a QSizeF, so toSize() rounds it before the
        // comparison.
        EXPECT_EQ(c.Picture.deviceIndependentSize().toSize(), c.Size);
        EXPECT_TRUE(HasVisiblePixels(ImageOf(c.Picture)));
    }
    // The blue bar is stretched to the window's width: only its height is fixed.
    EXPECT_EQ(TitleBlueBar().deviceIndependentSize().height(), 23);
    EXPECT_TRUE(HasVisiblePixels(ImageOf(TitleBlueBar())));
}

TEST(Pictures, ButtonStatesAndArrowsLookDifferent) {
    // A call through a function pointer cannot use default arguments, so the ratio has to be
    // passed here. Both functions need the same signature to share this list.
    for (const auto picture : {&HideButton, &TabButton}) {
        const QImage normal = ImageOf(picture(RolloverState::Normal, ScreenRatio()));
        const QImage over = ImageOf(picture(RolloverState::Over, ScreenRatio()));
        const QImage pushed = ImageOf(picture(RolloverState::Pushed, ScreenRatio()));
        EXPECT_NE(normal, over);
        EXPECT_NE(normal, pushed);
        EXPECT_NE(over, pushed);
    }
    EXPECT_NE(ImageOf(ChevronDown()), ImageOf(ChevronUp()));
}

TEST(Pictures, PicturesAreDrawnOnceAndThenServedFromTheCache) {
    // Equal cache keys mean that both calls returned the same pixmap data. Two separate drawings
    // would get different keys even with identical pixels.
    EXPECT_EQ(TitleBar().cacheKey(), TitleBar().cacheKey());
    EXPECT_EQ(HideButton(RolloverState::Over).cacheKey(),
              HideButton(RolloverState::Over).cacheKey());
}

TEST(Pictures, IconsHaveTheirSizesAndAreNotBlank) {
    const QList<QSize> appSizes = AppIcon().availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(appSizes.contains(QSize(size, size)));
        EXPECT_TRUE(HasVisiblePixels(ImageOf(AppIcon(), size)));
    }
    // The loop casts each number up to Help, so a picture placed after Help in the enum is tested
    // only once this bound is moved.
    for (int i = 0; i <= static_cast<int>(ToolbarPicture::Help); ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = ToolbarIcon(static_cast<ToolbarPicture>(i));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
        EXPECT_TRUE(HasVisiblePixels(ImageOf(icon, 32)));
    }
    for (int i = 0; i <= static_cast<int>(CommandPicture::PurgeFinishedTasks); ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = CommandIcon(static_cast<CommandPicture>(i));
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        EXPECT_TRUE(HasVisiblePixels(ImageOf(icon, 16)));
    }
}

TEST(Pictures, IconsCarryPicturesForDenserScreens) {
    // The size asked for is in device-independent units, while size() counts pixels: 16 x 16 at
    // ratio 2 must give 32 x 32.
    const QPixmap doubled = TaskIcon(HighPriorityIcon).pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(doubled.size(), QSize(32, 32));
    EXPECT_EQ(ToolbarIcon(ToolbarPicture::Find).pixmap(QSize(32, 32), 2.0).size(), QSize(64, 64));
}

TEST(Pictures, TaskIconListHasTwentySixDistinctIconsFromIndexOne) {
    // The count includes the empty entry at index 0, so 27 entries hold 26 icons and 26 is the
    // last valid index. An index below or past the list gives a null icon.
    ASSERT_EQ(TaskIconCount(), 27);
    EXPECT_TRUE(TaskIcon(0).isNull());
    EXPECT_TRUE(TaskIcon(-1).isNull());
    EXPECT_TRUE(TaskIcon(TaskIconCount()).isNull());

    QList<QImage> images;
    for (int index = HighPriorityIcon; index <= LastCategoryIcon; ++index) {
        SCOPED_TRACE(index);
        const QIcon& icon = TaskIcon(index);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(16, 16).deviceIndependentSize(), QSizeF(16, 16));
        const QImage image = ImageOf(icon, 16);
        EXPECT_TRUE(HasVisiblePixels(image));
        images << image;
    }
    // Starting b after a compares each pair once and no icon with itself. The message adds 1
    // because list positions start at 0 and icon indexes at 1.
    for (qsizetype a = 0; a < images.size(); ++a)
        for (qsizetype b = a + 1; b < images.size(); ++b)
            EXPECT_NE(images[a], images[b]) << "icons " << a + 1 << " and " << b + 1;
}
