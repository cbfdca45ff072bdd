#include "util/TextLines.h"

void TextToLines(const QString& text, QStringList& lines) {
    lines.clear();
    // A text that does not end in a line feed behaves as if it did, so its
    // last line is kept; one that does gains no empty line at the end.
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineFeed < 0)
            lineFeed = text.size();
        lines.append(text.sliced(lineStart, lineFeed - lineStart));
        lineStart = lineFeed + 1;
    }
}
