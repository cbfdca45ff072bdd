#include "tools/IconFiles.h"

#include "ui/common/Pictures.h"
#include "util/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace IconFiles {
namespace {

// The SVG is drawn at the size whose drawing carries every detail; its view
// box lets the desktop scale it to any size.
constexpr int SvgDesignSize = 48;

void MakeFolderFor(const QString& filePath) {
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder))
        throw TError(QStringLiteral("Can not create the folder %1.").arg(folder));
}

void WritePng(const QString& filePath, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        Pictures::PaintAppIcon(painter, size);
    }
    MakeFolderFor(filePath);
    if (!image.save(filePath, "PNG"))
        throw TError(QStringLiteral("Can not write the icon %1.").arg(filePath));
}

void WriteSvg(const QString& filePath) {
    MakeFolderFor(filePath);
    QSvgGenerator generator;
    generator.setFileName(filePath);
    generator.setSize(QSize(SvgDesignSize, SvgDesignSize));
    generator.setViewBox(QRect(0, 0, SvgDesignSize, SvgDesignSize));
    generator.setTitle(QStringLiteral("Tasklume"));
    generator.setDescription(QStringLiteral("The Tasklume program icon"));
    QPainter painter;
    if (!painter.begin(&generator))
        throw TError(QStringLiteral("Can not write the icon %1.").arg(filePath));
    Pictures::PaintAppIcon(painter, SvgDesignSize);
    painter.end();
    if (!QFileInfo(filePath).isFile() || QFileInfo(filePath).size() == 0)
        throw TError(QStringLiteral("Can not write the icon %1.").arg(filePath));
}

} // namespace

const QList<int>& PngSizes() {
    static const QList<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QString PngPath(int size) {
    return QStringLiteral("%1x%1/apps/tasklume.png").arg(size);
}

QString SvgPath() {
    return QStringLiteral("scalable/apps/tasklume.svg");
}

void WriteHicolorTheme(const QString& hicolorFolder) {
    const QDir theme(hicolorFolder);
    for (const int size : PngSizes())
        WritePng(theme.filePath(PngPath(size)), size);
    WriteSvg(theme.filePath(SvgPath()));
}

} // namespace IconFiles
