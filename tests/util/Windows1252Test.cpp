#include "util/Windows1252.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(Windows1252, DecodesEveryByteLikeTheSystemConverter) {
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        GTEST_SKIP() << "Qt was built without a windows-1252 converter";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        EXPECT_EQ(Windows1252::Decode(QByteArrayView(&c, 1)), system.decode(QByteArrayView(&c, 1)))
            << "byte 0x" << std::hex << byte;
    }
}

TEST(Windows1252, EncodesEveryDecodedByteBackToItself) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString decoded = Windows1252::Decode(QByteArrayView(&c, 1));
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(Windows1252::ByteFor(decoded[0].unicode()), byte);
    }
}

TEST(Windows1252, CharactersBeyondTheCodePageBecomeTheReplacement) {
    for (const char32_t codePoint : {0x0100u, 0x03B3u, 0x0416u, 0x4E2Du, 0xFFFDu, 0x1F600u})
        EXPECT_EQ(Windows1252::ByteFor(codePoint), -1) << "U+" << std::hex << uint32_t(codePoint);

    QByteArray out;
    // One mark per character: a surrogate pair is one character, a lone
    // surrogate one more.
    Windows1252::AppendEncoded(
        out, QString::fromUtf8("Gr\u00FC\u00DFe \u20AC5 \u03B3\u4E2D \U0001F600") + QChar(0xD800) +
                 QStringLiteral("!"));
    EXPECT_EQ(out, QByteArray("Gr\xFC\xDF"
                              "e \x80"
                              "5 ?? ?" "?!"));
}
