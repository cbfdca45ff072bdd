// Round trips of the value forms both data files store. Whatever the
// readers accept must be written back in a form they read again with the
// same value, so that loading and saving never changes a number.

#include "data/ValueForms.h"
#include "util/Error.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

constexpr std::string_view kWhere = "fuzz";

[[noreturn]] void Fail(const char* what, std::string_view input, const std::string& written) {
    std::fprintf(stderr, "%s\ninput: \"%.*s\"\nwritten: \"%s\"\n", what, int(input.size()),
                 input.data(), written.c_str());
    std::abort();
}

bool Close(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-9 * std::fmax(std::fabs(a), std::fabs(b));
}

// The text written for a value must parse back to (nearly) that value, and
// a normal number written again must give the same text: 15 significant
// digits survive the trip through a double.
void CheckDateTimeWrite(double value, std::string_view input) {
    const std::string written = ValueForms::FormatDateTime(value);
    double reread = 0;
    try {
        reread = ValueForms::ParseDateTime(written, kWhere);
    } catch (const TError&) {
        Fail("A written date-time cannot be read.", input, written);
    }
    if (!Close(value, reread))
        Fail("A written date-time reads back as another value.", input, written);
    if (std::isnormal(reread) && ValueForms::FormatDateTime(reread) != written)
        Fail("A date-time read back is written differently.", input, written);
}

void CheckDateTimeText(std::string_view text) {
    double value = 0;
    try {
        value = ValueForms::ParseDateTime(text, kWhere);
    } catch (const TError&) {
        return;
    }
    CheckDateTimeWrite(value, text);
}

void CheckIntegerWrite(int value, std::string_view input) {
    const std::string written = ValueForms::FormatInteger(value);
    try {
        if (ValueForms::ParseInteger(written, kWhere) != value)
            Fail("A written integer reads back as another value.", input, written);
    } catch (const TError&) {
        Fail("A written integer cannot be read.", input, written);
    }
}

void CheckIntegerText(std::string_view text) {
    int value = 0;
    try {
        value = ValueForms::ParseInteger(text, kWhere);
    } catch (const TError&) {
        return;
    }
    CheckIntegerWrite(value, text);
    if (ValueForms::ParseFlag(text, kWhere) != (value != 0))
        Fail("A flag disagrees with its integer.", text, ValueForms::FormatInteger(value));
}

// The raw bytes taken as a number, so that values no text would produce
// are written too.
template <class Number> void CheckRawBits(std::string_view bytes) {
    if (bytes.size() < sizeof(Number))
        return;
    Number value;
    std::memcpy(&value, bytes.data(), sizeof value);
    if constexpr (std::is_floating_point_v<Number>) {
        // Only moments of the years 1 to 9999 are date-times at all.
        if (std::isfinite(value) && value > -693594.0 && value < 2958466.0)
            CheckDateTimeWrite(value, bytes.substr(0, sizeof value));
    } else {
        CheckIntegerWrite(value, bytes.substr(0, sizeof value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the user's decimal separator: ',' a comma, '^'
    // the two-byte Arabic one, anything else a point.
    const char* separator = data[0] == ',' ? "," : data[0] == '^' ? "\xd9\xab" : ".";
    ValueForms::SetDecimalSeparator(separator);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    CheckDateTimeText(text);
    CheckIntegerText(text);
    CheckRawBits<double>(text);
    CheckRawBits<int>(text);
    return 0;
}
