/*
 * Checks that the pictures of the welcome and about windows have their design sizes, are partly
 * but not wholly covered, and that the welcome pictures differ from each other. Both tests work on
 * the images ImageOf makes from the pixmaps.
 */
#include "support/PictureImages.h"
#include "ui/common/Pictures.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace Pictures;

TEST(WelcomeAndAboutPictures, HaveTheirSizesAndShowSomething) {
    struct TCase {
        const char* Name;
        QPixmap Picture;
        QSize Size;
    };
    const TCase cases[] = {
        {"product logo", ProductLogo(), {230, 52}},
        {"maker's logo", MakerLogo(), {150, 44}},
        {"start using", WelcomeIcon(WelcomePicture::StartUsing), {32, 32}},
        {"web site", WelcomeIcon(WelcomePicture::WebSite), {32, 32}},
        {"quick tour", WelcomeIcon(WelcomePicture::QuickTour), {32, 32}},
        {"support", WelcomeIcon(WelcomePicture::Support), {32, 32}},
        {"options", WelcomeIcon(WelcomePicture::Options), {32, 32}},
        {"help", WelcomeIcon(WelcomePicture::Help), {32, 32}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Picture.deviceIndependentSize().toSize(), c.Size);
        // Something to see, on a ground that lets the band behind show through.
        const QImage image = ImageOf(c.Picture);
        // The bounds scale with the image, so they hold at different screen densities. For 32 x 32
        // pixels, 1024 in all, the integer division gives 102, so from 103 to 1023 pixels must be
        // visible.
        const int visible = VisiblePixels(image);
        EXPECT_GT(visible, image.width() * image.height() / 10);
        EXPECT_LT(visible, image.width() * image.height());
    }
}

TEST(WelcomeAndAboutPictures, TheWelcomePicturesAreSixDifferentOnes) {
    QList<QImage> images;
    for (int i = 0; i <= static_cast<int>(WelcomePicture::Help); ++i)
        images << ImageOf(WelcomeIcon(static_cast<WelcomePicture>(i)));
    // Each pair is compared once, and a failure names both by their enum values, which equal the
    // list positions.
    for (qsizetype a = 0; a < images.size(); ++a)
        for (qsizetype b = a + 1; b < images.size(); ++b)
            EXPECT_NE(images[a], images[b]) << "pictures " << a << " and " << b;
}
