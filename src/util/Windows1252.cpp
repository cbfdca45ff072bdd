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

} // namespace

int ByteFor(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighControlBlock[i] == codePoint)
            return 0x80 + i;
    return -1;
}

QString Decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ =
            QChar(byte >= 0x80 && byte <= 0x9F ? kHighControlBlock[byte - 0x80] : char16_t(byte));
    }
    return text;
}

void AppendEncoded(QByteArray& out, QStringView text, char replacement) {
    ForEachCodePoint(text, [&out, replacement](char32_t codePoint) {
        const int byte = ByteFor(codePoint);
        out += byte < 0 ? replacement : char(byte);
    });
}

} // namespace Windows1252
