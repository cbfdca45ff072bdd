#pragma once

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>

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

// The character of UTF-8 text that starts at `at`, which is moved past it.
// A byte that does not start a well-formed sequence gives U+FFFD and is
// passed alone.
char32_t NextCodePoint(const char*& at, const char* end);

// Appends UTF-8 text encoded, each character the code page cannot hold as
// `replacement`.
void AppendEncoded(std::string& out, std::string_view utf8, char replacement = '?');

} // namespace Windows1252
