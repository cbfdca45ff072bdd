/*
 * Checks the windows-1252 table in both directions, one byte at a time. Decoding is compared with
 * Qt's own converter where there is one, and encoding must then undo the decoding. The last test
 * covers characters without a byte and malformed UTF-8, which become question marks.
 */
#include "util/Windows1252.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

TEST(Windows1252, DecodesEveryByteLikeTheSystemConverter) {
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        GTEST_SKIP() << "Qt was built without a windows-1252 converter";
    // The counter is an int because an 8-bit type would wrap from 255 to 0 and the loop would not
    // end.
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
        // ByteFor answers 0 to 255, leaving -1 free to mean that there is no such byte.
        EXPECT_EQ(Windows1252::ByteFor(decoded[0].unicode()), byte);
        std::string encoded;
        Windows1252::AppendEncoded(encoded, decoded.toStdString());
        EXPECT_EQ(encoded, std::string(1, c));
    }
}

TEST(Windows1252, CharactersBeyondTheCodePageBecomeTheReplacement) {
    for (const char32_t codePoint : {0x0100u, 0x03B3u, 0x0416u, 0x4E2Du, 0xFFFDu, 0x1F600u})
        EXPECT_EQ(Windows1252::ByteFor(codePoint), -1) << "U+" << std::hex << uint32_t(codePoint);

    struct TCase {
        std::string utf8;
        std::string encoded;
    };
    const TCase cases[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"
         "5",
         "Gr\xFC\xDF"
         "e \x80"
         "5"},
        // One mark per character, whatever its length.
        {"\xCE\xB3\xE4\xB8\xAD\xF0\x9F\x98\x80!", "??"
                                                  "?!"},
        // One per byte of a malformed sequence: a stray continuation byte,
        // a cut-off sequence, an overlong form, an encoded surrogate.
        {"a\x80"
         "b",
         "a?b"},
        {"a\xE2\x82", "a??"},
        {"\xC0\xAF", "??"},
        {"\xED\xA0\x80", "???"},
        {"\xF4\x90\x80\x80", "????"},
    };
    for (const TCase& c : cases) {
        // The prefix shows that the function appends and leaves earlier content in place.
        std::string out = "prefix ";
        Windows1252::AppendEncoded(out, c.utf8);
        EXPECT_EQ(out, "prefix " + c.encoded)
            << QByteArray::fromStdString(c.utf8).toHex(' ').toStdString();
    }
}
