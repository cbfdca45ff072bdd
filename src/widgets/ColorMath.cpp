#include "widgets/ColorMath.h"

namespace {

int GradientChannel(int from, int to, int lineCount, int line) {
    // Multiplying before dividing keeps every whole-numbered value exact, so
    // truncation never drops a channel by one (the last line must be `to`).
    const double stepsTaken = double(from - to) * line / lineCount;
    return int(from - stepsTaken);
}

} // namespace

TColor GradientLineColor(TColor start, TColor end, int lineCount, int line) {
    return MakeColor(GradientChannel(RedOf(start), RedOf(end), lineCount, line),
                     GradientChannel(GreenOf(start), GreenOf(end), lineCount, line),
                     GradientChannel(BlueOf(start), BlueOf(end), lineCount, line));
}
