#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit Western European code page in which the export files are
// written, converted by a table of our own: the system's converter is not
// always built with support for it, and where it is, it writes an
// unmappable character as the control byte 0x1A instead of a mark that a
// reader can see.
namespace Windows1252 {

// The byte that stands for `codePoint`, or -1 when the code page has none.
int ByteFor(char32_t codePoint);

// Decodes every byte; the five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, as the system's converter does.
QString Decode(QByteArrayView bytes);

// Calls `visit` with each code point of `text`; a surrogate that is not
// part of a pair is given as U+FFFD.
template <class Visit> void ForEachCodePoint(QStringView text, Visit&& visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            visit(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            visit(char32_t(0xFFFD));
        } else {
            visit(char32_t(unit));
        }
    }
}

// Appends `text` encoded, each character the code page cannot hold as
// `replacement`.
void AppendEncoded(QByteArray& out, QStringView text, char replacement = '?');

} // namespace Windows1252
