/*
 * Pins down how INI text is parsed, from bytes in memory and from files. Value gives an optional,
 * so a missing key differs from an empty value; ReadString and ReadInteger replace a missing
 * result with the caller's fallback. Input that is too large or cannot be read yields an object
 * without values.
 */
#include "util/IniFile.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// The text is raw bytes because the encoding is part of what is tested; a value of nullopt means
// the key must not be found.
struct Lookup {
    const char* name;
    QByteArray text;
    QString section;
    QString key;
    std::optional<QString> value;
};

} // namespace

TEST(IniFile, FindsValuesInTheClassicManner) {
    // In the repeated-key case [s] continues [S], as case is ignored, yet K stays 1 because the
    // first entry wins over both 2 and 3. The byte E9 followed by a blank is not valid UTF-8, so
    // that text is read as windows-1252, where 80 is the euro sign. The unclosed "[B" still ends
    // section A, so K=1 after it does not count as A's.
    const Lookup cases[] = {
        {"plain", "[General]\nVersion=101\n", "General", "Version", "101"},
        {"names in any case", "[GENERAL]\nversion=7\n", "general", "VERSION", "7"},
        {"blanks around names and values", "  [ General ]  \n\t Key  =   some value \t\n",
         "General", "Key", "some value"},
        {"commas, '=', quotes and ';' literally", "[S]\nK= a, b = \"c\" 'd' ;e\n", "S", "K",
         "a, b = \"c\" 'd' ;e"},
        {"comment lines", "[S]\n;K=1\n  # K=2\nK=3\n", "S", "K", "3"},
        {"CR LF line ends", "[S]\r\nK=v\r\nL=w\r\n", "S", "K", "v"},
        {"byte order mark", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "v"},
        {"empty value", "[S]\nK=\n", "S", "K", ""},
        {"no line end at the end", "[S]\nK=v", "S", "K", "v"},
        {"the first of twice the same key", "[S]\nK=1\nK=2\n[T]\n[s]\nk=3\n", "S", "K", "1"},
        {"a repeated section goes on", "[S]\n[T]\n[S]\nK=v\n", "S", "K", "v"},
        {"lines without '=' are skipped", "[S]\nnonsense\nK=v\n", "S", "K", "v"},
        {"UTF-8 text", "[S]\nK=caf\xC3\xA9\n", "S", "K", QStringLiteral("caf\u00E9")},
        {"windows-1252 text", "[S]\nK=caf\xE9 \x80\n", "S", "K",
         QStringLiteral("caf\u00E9 \u20AC")},
        {"missing key", "[S]\nK=v\n", "S", "L", std::nullopt},
        {"missing section", "[S]\nK=v\n", "T", "K", std::nullopt},
        {"a key of another section", "[A]\nK=1\n[B]\n", "B", "K", std::nullopt},
        {"keys before any section", "K=v\n[S]\n", "S", "K", std::nullopt},
        {"an empty name", "[S]\n=v\n", "S", "", std::nullopt},
        {"an unclosed header ends the section", "[A]\n[B\nK=1\n", "A", "K", std::nullopt},
        {"empty text", "", "S", "K", std::nullopt},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TIniFile::FromBytes(c.text).Value(c.section, c.key), c.value);
    }
}

TEST(IniFile, ReadsDecimalWholeNumbersOrTheFallback) {
    struct Case {
        QByteArray value;
        int number;
    };
    // 2147483647 is the largest 32-bit int; one more gives the fallback instead of wrapping.
    // Trailing text spoils the whole number, so "12abc" gives -1 and not 12.
    const Case cases[] = {
        {"101", 101},       {"+7", 7},     {"-3", -3}, {"  42  ", 42}, {"2147483647", 2147483647},
        {"abc", -1},        {"12abc", -1}, {"", -1},   {"1 2", -1},    {"0x10", -1},
        {"2147483648", -1}, {"1.5", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const TIniFile ini = TIniFile::FromBytes("[S]\nK=" + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", -1), c.number);
    }
    EXPECT_EQ(TIniFile::FromBytes("[S]\n").ReadInteger("S", "K", 5), 5);
    EXPECT_EQ(TIniFile::FromBytes("[S]\n").ReadString("S", "K", "NULL"), "NULL");
    // An empty value is present, so it beats the string fallback, whereas ReadInteger above treats
    // it as no number.
    EXPECT_EQ(TIniFile::FromBytes("[S]\nK=\n").ReadString("S", "K", "NULL"), "");
}

TEST(IniFile, RefusesMoreThanTheSizeLimitFromTextAndFromFiles) {
    const QByteArray head = "[S]\nK=v\n";
    // The '#' filling forms one long comment line after the 8 bytes of head, so only the size can
    // decide whether K is found.
    const auto padded = [&head](qint64 size) {
        return head + QByteArray(size - head.size(), '#');
    };
    TTestFolder folder;
    struct Case {
        const char* name;
        qint64 size;
        std::optional<QString> value;
    };
    // K=v stands at the very start, so a reader that merely cut the text at the limit would still
    // find it; one byte too many must discard everything.
    const Case cases[] = {
        {"exactly the limit", TIniFile::MaxSize, "v"},
        {"one byte more", TIniFile::MaxSize + 1, std::nullopt},
        {"far more", 3 * TIniFile::MaxSize, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = padded(c.size);
        EXPECT_EQ(TIniFile::FromBytes(bytes).Value("S", "K"), c.value);
        EXPECT_EQ(TIniFile::FromFile(folder.Write("file.ini", bytes)).Value("S", "K"), c.value);
    }
}

TEST(IniFile, AFileThatCannotBeReadHasNoValues) {
    TTestFolder folder;
    EXPECT_EQ(TIniFile::FromFile(folder.Path("missing.ini")).Value("S", "K"), std::nullopt);
    // The root exists but is a folder, so opening it as a file has to end like a missing one.
    EXPECT_EQ(TIniFile::FromFile(folder.Root()).Value("S", "K"), std::nullopt);
}
