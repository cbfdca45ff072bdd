#pragma once

#include <cstdint>

// A colour as the program stores and passes it: red + 256 * green +
// 65536 * blue, each channel 0 to 255.
using TColor = std::uint32_t;

constexpr TColor MakeColor(int red, int green, int blue) {
    return TColor(red) + 256u * TColor(green) + 65536u * TColor(blue);
}

constexpr int RedOf(TColor color) {
    return int(color & 0xFFu);
}
constexpr int GreenOf(TColor color) {
    return int((color >> 8) & 0xFFu);
}
constexpr int BlueOf(TColor color) {
    return int((color >> 16) & 0xFFu);
}

// The colour of line i (1 ... lineCount) of a gradient from `start` to `end`:
// each channel moves by (start - end) / lineCount per line, truncated toward
// zero, so the first line is already one step away from `start` and the last
// one is `end`.
TColor GradientLineColor(TColor start, TColor end, int lineCount, int line);
