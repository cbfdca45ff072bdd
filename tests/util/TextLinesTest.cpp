/*
 * Checks how a text is cut into lines at line feeds, and that the result replaces the old content
 * of the list.
 */
#include "util/TextLines.h"

#include <gtest/gtest.h>

TEST(TextToLines, SplitsAtLineFeedsAndKeepsCarriageReturns) {
    struct Case {
        QString text;
        QStringList lines;
    };
    // A line feed ends a line and does not open a new one: "a\nb\n\n" gives three lines, the last
    // empty, and "\n" gives one.
    const Case cases[] = {
        {"", {}},
        {"word", {"word"}},
        {"word\n", {"word"}},
        {"word\n\nword", {"word", "", "word"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"word\r\nword", {"word\r", "word"}},
        {"one\r\ntwo\r\n", {"one\r", "two\r"}},
        {"\rword", {"\rword"}},
        {"a\nb\n\n", {"a", "b", ""}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        TextToLines(c.text, lines);
        EXPECT_EQ(lines, c.lines) << c.text.toStdString();
    }
}

TEST(TextToLines, ReplacesWhatTheListHeld) {
    QStringList lines{"old", "lines"};
    TextToLines("new", lines);
    EXPECT_EQ(lines, QStringList{"new"});
    TextToLines("", lines);
    EXPECT_TRUE(lines.isEmpty());
}
