#pragma once

#include <QList>
#include <QString>

// The program icon as the desktop wants it: a hicolor theme folder with a
// PNG per size and a scalable SVG, all named after the program.
namespace IconFiles {

// The pixel sizes of the PNG icons.
const QList<int>& PngSizes();

// The paths, relative to a hicolor theme folder, of the icon files.
QString PngPath(int size); // "<size>x<size>/apps/tasklume.png"
QString SvgPath();         // "scalable/apps/tasklume.svg"

// Writes every icon file into the theme folder `hicolorFolder`, making the
// folders it needs. Throws TError naming the file that could not be written.
void WriteHicolorTheme(const QString& hicolorFolder);

} // namespace IconFiles
