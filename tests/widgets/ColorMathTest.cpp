#include "widgets/ColorMath.h"

#include <gtest/gtest.h>

TEST(MakeColor, PacksRedGreenBlueFromTheLowByteUp) {
    EXPECT_EQ(MakeColor(21, 50, 92), 21u + 256u * 50u + 65536u * 92u);
    EXPECT_EQ(MakeColor(255, 255, 255), 0xFFFFFFu);
    const TColor color = MakeColor(1, 72, 178);
    EXPECT_EQ(RedOf(color), 1);
    EXPECT_EQ(GreenOf(color), 72);
    EXPECT_EQ(BlueOf(color), 178);
}

TEST(GradientLineColor, StepsFromStartToEndTruncatingTowardZero) {
    const TColor black = MakeColor(0, 0, 0);
    const TColor white = MakeColor(255, 255, 255);
    EXPECT_EQ(GradientLineColor(black, white, 2, 1), MakeColor(127, 127, 127));
    EXPECT_EQ(GradientLineColor(black, white, 2, 2), white);
    // Falling channels truncate toward zero as well: 255 - 127.5 = 127.5.
    EXPECT_EQ(GradientLineColor(white, black, 2, 1), MakeColor(127, 127, 127));
    EXPECT_EQ(GradientLineColor(white, black, 2, 2), black);
    // The first line is already one step away from the start.
    EXPECT_EQ(GradientLineColor(MakeColor(0, 100, 200), MakeColor(100, 100, 100), 10, 1),
              MakeColor(10, 100, 190));
}

TEST(GradientLineColor, EqualColoursGiveOneColourEverywhere) {
    const TColor cream = MakeColor(255, 251, 240);
    for (int line = 1; line <= 7; ++line)
        EXPECT_EQ(GradientLineColor(cream, cream, 7, line), cream) << "line " << line;
}

TEST(GradientLineColor, TheLastLineIsExactlyTheEndColourForAnyWidth) {
    // A step such as 255/7 is not exact in floating point; the last line
    // must still not come out one short.
    for (int lineCount = 1; lineCount <= 400; ++lineCount)
        for (int from : {0, 1, 128, 254, 255})
            for (int to : {0, 3, 77, 200, 255}) {
                const TColor end = MakeColor(to, to, to);
                ASSERT_EQ(GradientLineColor(MakeColor(from, from, from), end, lineCount, lineCount),
                          end)
                    << from << " to " << to << " over " << lineCount;
            }
}
