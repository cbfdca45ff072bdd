/*
 * Follows an announcement from the bytes of an ini file through TIniFile to a version number, a
 * newer-or-not answer and a list of feature lines. A second test checks the offer text built from
 * such a list. Broken input is expected to yield version 0 and an empty list, not an error.
 */
#include "util/UpdateAnnouncement.h"

#include "util/IniFile.h"

#include <gtest/gtest.h>

namespace {

// Builds an announcement of version 101 whose lines are numbered from 1, to probe the limit on
// their number.
QByteArray ManyLines(int count) {
    QByteArray text = "[General]\nVersion=101\n[Description]\n";
    for (int n = 1; n <= count; ++n)
        text += "Line" + QByteArray::number(n) + "=feature " + QByteArray::number(n) + "\n";
    return text;
}

// The list expected from ManyLines, so the wording "feature N" must stay the same in both.
QStringList Features(int count) {
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("feature %1").arg(n);
    return lines;
}

} // namespace

TEST(UpdateAnnouncement, ReadsTheVersionAndTheFeatureLines) {
    struct Case {
        const char* name;
        QByteArray file;
        int version;
        bool newer;
        QStringList features;
    };
    // Reading goes up from Line1 and stops at the first missing number, so Line3 without Line2 is
    // lost, while an empty value is kept as a line. NULL ends the list in capitals only, with
    // blanks around it ignored. Of 1005 lines the last five are dropped. "1O1" contains a letter
    // and counts as version 0.
    const Case cases[] = {
        {"a newer version with lines",
         "[General]\r\nVersion=101\r\n[Description]\r\nLine1=Faster, smaller\r\nLine2=Notes\r\n",
         101,
         true,
         {"Faster, smaller", "Notes"}},
        {"the running version",
         "[General]\nVersion=100\n[Description]\nLine1=a\n",
         100,
         false,
         {"a"}},
        {"no version", "[Description]\nLine1=a\n", 0, false, {"a"}},
        {"a version that is no number", "[General]\nVersion=1O1\n", 0, false, {}},
        {"an error page", "<html><body>404 Not Found</body></html>", 0, false, {}},
        {"Line1 and Line3 without Line2",
         "[Description]\nLine1=one\nLine3=three\n",
         0,
         false,
         {"one"}},
        {"NULL ends the list", "[Description]\nLine1=a\nLine2=NULL\nLine3=c\n", 0, false, {"a"}},
        {"NULL in other cases is a line",
         "[Description]\nLine1=null\nLine2=Null\n",
         0,
         false,
         {"null", "Null"}},
        {"NULL with blanks around it ends the list",
         "[Description]\nLine1=a\nLine2=  NULL \n",
         0,
         false,
         {"a"}},
        {"an empty value is an empty line",
         "[Description]\nLine1=\nLine2=b\n",
         0,
         false,
         {"", "b"}},
        {"names in any case", "[general]\nVERSION=102\n[DESCRIPTION]\nline1=a\n", 102, true, {"a"}},
        {"the first 1000 of more lines", ManyLines(1005), 101, true, Features(1000)},
        {"exactly 1000 lines", ManyLines(1000), 101, true, Features(1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TUpdateAnnouncement announcement =
            TUpdateAnnouncement::FromIni(TIniFile::FromBytes(c.file));
        EXPECT_EQ(announcement.Version, c.version);
        EXPECT_EQ(announcement.IsNewer(), c.newer);
        EXPECT_EQ(announcement.Features, c.features);
    }
}

TEST(UpdateAnnouncement, TheOfferListsTheLinesBetweenItsBreaksInTheirOrder) {
    struct Case {
        QStringList features;
        QString text;
    };
    // Breaks in the fixed text are \n\r, while each feature is followed by \r\n. An empty feature
    // therefore adds a bare \r\n, an empty list adds nothing between the two fixed parts, and
    // markup in a feature stays as written.
    const Case cases[] = {
        {{},
         "A new version of Tasklume is available.\n\r\n\rNew Features:\n\r"
         "\n\r\n\rDo you want to get the new version now?"},
        {{"Faster"},
         "A new version of Tasklume is available.\n\r\n\rNew Features:\n\rFaster\r\n"
         "\n\r\n\rDo you want to get the new version now?"},
        {{"One, two", "", "<b>three</b>"},
         "A new version of Tasklume is available.\n\r\n\rNew Features:\n\rOne, two\r\n\r\n"
         "<b>three</b>\r\n\n\r\n\rDo you want to get the new version now?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateOfferText(c.features), c.text);
}
