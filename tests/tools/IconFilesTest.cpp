#include "tools/IconFiles.h"

#include "support/TestFiles.h"
#include "util/Error.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// How far two pictures of the same size are apart: the mean difference of
// their colour and alpha channels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb l = left.pixel(x, y);
            const QRgb r = right.pixel(x, y);
            sum += std::abs(qRed(l) - qRed(r)) + std::abs(qGreen(l) - qGreen(r)) +
                   std::abs(qBlue(l) - qBlue(r)) + std::abs(qAlpha(l) - qAlpha(r));
        }
    }
    return sum / (4.0 * left.width() * left.height());
}

QImage RenderSvg(const QString& path, int size) {
    QSvgRenderer renderer(path);
    EXPECT_TRUE(renderer.isValid()) << path.toStdString();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

class IconFilesTest : public ::testing::Test {
protected:
    void SetUp() override { IconFiles::WriteHicolorTheme(folder_.Path("hicolor")); }
    QString PathOf(const QString& relative) const { return folder_.Path("hicolor/" + relative); }

    TTestFolder folder_;
};

TEST_F(IconFilesTest, EveryPngHasItsSizeAClearGroundAndThePictureInTheMiddle) {
    for (const int size : IconFiles::PngSizes()) {
        SCOPED_TRACE(size);
        const QImage image(PathOf(IconFiles::PngPath(size)));
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, size - 1)), 0) << "the corner is see-through";
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << "the note is opaque";
    }
}

TEST_F(IconFilesTest, TheSvgIsTheSameDrawingAsTheLargestPng) {
    const QImage png(PathOf(IconFiles::PngPath(256)));
    const QImage svg = RenderSvg(PathOf(IconFiles::SvgPath()), 256);
    // Only the edges of shapes may differ, by their smoothing.
    EXPECT_LT(MeanDifference(png, svg), 3.0);
    QImage empty(256, 256, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_GT(MeanDifference(empty, svg), 20.0) << "the SVG draws something";
}

TEST(IconFiles, AFolderThatCannotBeMadeIsNamedInTheError) {
    TTestFolder folder;
    const QString blocker = folder.Write("hicolor", "a file where the folder should be");
    try {
        IconFiles::WriteHicolorTheme(blocker);
        FAIL() << "no error";
    } catch (const TError& error) {
        EXPECT_TRUE(error.message().contains(blocker)) << error.message().toStdString();
    }
}

} // namespace
