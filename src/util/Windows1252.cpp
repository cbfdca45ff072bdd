/*
 * Converts between UTF-8 or Unicode text and the single-byte code page. Encoding copies ASCII runs
 * as they are, reads each other character as a code point and looks up its byte; decoding uses the
 * same table the other way round, so the two directions agree.
 */
#include "util/Windows1252.h"

namespace Windows1252 {
namespace {

// Bytes 0x80 ... 0x9F; the other bytes are the code points of the same
// number.
constexpr char16_t kHighControlBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

// The table index gives the byte: U+20AC is entry 0, so it becomes 0x80. U+0081 stands in the
// table as itself and keeps its number, while U+0080 is not there and gives -1.
int ByteFor(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControlBlock[i] == codePoint)
            return 0x80 + i;
    return -1;
}

QString Decode(QByteArrayView bytes) {
    // The text starts uninitialised, so the loop must write exactly one character for each byte.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ =
            QChar(byte >= 0x80 && byte <= 0x9F ? kHighControlBlock[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// Needs `at` < `end`, as the first byte is read unchecked. `at` moves past the lead byte at once
// and past the rest only on success, so after an error reading resumes at the very next byte.
char32_t NextCodePoint(const char*& at, const char* end) {
    const auto lead = static_cast<unsigned char>(*at++);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t codePoint = 0;
    // The smallest code point of each length rules out overlong forms.
    char32_t smallest = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values beyond
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return kReplacementCharacter;
    }
    if (end - at < length - 1)
        return kReplacementCharacter;
    for (int i = 0; i < length - 1; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        if (!IsContinuation(byte))
            return kReplacementCharacter;
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // E0 80 80 would give 0, below the 0x800 that three bytes must reach. Surrogates are no
    // characters in UTF-8 either.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return kReplacementCharacter;
    at += length - 1;
    return codePoint;
}

void AppendEncoded(std::string& out, std::string_view utf8, char replacement) {
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        const char* run = at;
        while (at < end && static_cast<unsigned char>(*at) < 0x80)
            ++at;
        out.append(run, size_t(at - run));
        if (at == end)
            break;
        // U+FFFD has no byte in the code page, so malformed input also ends up as `replacement`,
        // once for each byte passed alone.
        const int byte = ByteFor(NextCodePoint(at, end));
        out += byte < 0 ? replacement : char(byte);
    }
}

} // namespace Windows1252
