/*
 * Turns stored text into integers, flags and date-times and back, and day counts into Qt dates and
 * back. The Try functions do the scanning and answer false on a bad text; ParseInteger and
 * ParseDateTime call them and raise TError naming the element, and ParseFlag goes through
 * ParseInteger. Date-times are read and written with one shared decimal separator, so a text
 * written under one separator may not be readable after it is changed: "1.5" is refused while the
 * separator is a comma.
 */
#include "data/ValueForms.h"

#include "util/Error.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ValueForms {
namespace {

const QDate kDayZero(1899, 12, 30);
// Date-times run from 1 January 0001 to the end of 31 December 9999; a
// number outside that names no moment the program can show or store again.
constexpr double kFirstDay = -693593.0;
// The first day that is too late, hence the >= where it is tested: 2958465.99 still lies on 31
// December 9999.
constexpr double kDayAfterLast = 2958466.0;
constexpr qint64 kMillisecondsPerDay = 24LL * 60 * 60 * 1000;

QString Quoted(std::string_view text) {
    constexpr qsizetype kShown = 40;
    QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (value.size() > kShown)
        value = value.left(kShown) + QStringLiteral("...");
    return QStringLiteral("\"%1\"").arg(value);
}

[[noreturn]] void ThrowConversion(std::string_view text, std::string_view where,
                                  const char* wantedType) {
    const QString element = QString::fromUtf8(where.data(), qsizetype(where.size()));
    if (text.empty())
        throw TError(QStringLiteral("Cannot read %1: an empty value cannot be converted to %2.")
                         .arg(element, QLatin1String(wantedType)));
    // All three arguments go into one arg call, so a "%1" inside the quoted text is shown as it
    // stands and not filled in by a later replacement.
    throw TError(QStringLiteral("Cannot read %1: the text %2 cannot be converted to %3.")
                     .arg(element, Quoted(text), QLatin1String(wantedType)));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Holds the separator shared by DecimalSeparator and SetDecimalSeparator. Empty means that the
// locale's has yet to be read.
std::string& SeparatorStorage() {
    static std::string separator;
    return separator;
}

} // namespace

// Accepts one optional sign and then ASCII digits only, with no spaces around them. `value` is
// written only on success.
bool TryParseInteger(std::string_view text, int& value) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars would take a second minus sign itself; this test refuses "--5" as well as a lone
    // sign.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return false;
    // Read in a wider type because the smallest int has no positive counterpart: "-2147483648"
    // gives the magnitude 2147483648, which fits an int only once negated. Longer runs of digits
    // that overflow even this type come back as an error.
    long long magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const long long signedValue = negative ? -magnitude : magnitude;
    if (error != std::errc() || end != digits.data() + digits.size() ||
        signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return false;
    value = int(signedValue);
    return true;
}

int ParseInteger(std::string_view text, std::string_view where) {
    int value = 0;
    if (!TryParseInteger(text, value))
        ThrowConversion(text, where, "an integer");
    return value;
}

// Any integer other than 0 counts as true, so "2" and "-1" do too; an empty text raises.
bool ParseFlag(std::string_view text, std::string_view where) {
    return ParseInteger(text, where) != 0;
}

// Copies the text into `plain` in the form from_chars reads, with a point as separator and no plus
// sign. With a comma as separator, "+45000,75" becomes "45000.75". `value` is written only on
// success.
bool TryParseDateTime(std::string_view text, double& value) {
    // Accepted: [sign] digits [separator digits], with at least one digit.
    std::string plain;
    plain.reserve(text.size());
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        if (rest.front() == '-')
            plain += '-';
        rest.remove_prefix(1);
    }
    const std::string& separator = DecimalSeparator();
    bool seenSeparator = false;
    bool seenDigit = false;
    while (!rest.empty()) {
        if (IsDigit(rest.front())) {
            plain += rest.front();
            rest.remove_prefix(1);
            seenDigit = true;
        } else if (!seenSeparator && rest.starts_with(separator)) {
            plain += '.';
            // The separator is UTF-8 and may be longer than one byte.
            rest.remove_prefix(separator.size());
            seenSeparator = true;
        } else {
            return false;
        }
    }
    if (!seenDigit)
        return false;
    double parsed = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double ParseDateTime(std::string_view text, std::string_view where) {
    double value = 0;
    if (!TryParseDateTime(text, value))
        ThrowConversion(text, where, "a floating-point number");
    // Before day 0 the fraction still runs forward from midnight, so 1 January 0001 reaches from
    // -693593 down to just above -693594: -693593.75 is 18:00 on that day and passes, -693594 does
    // not.
    if (value <= kFirstDay - 1.0 || value >= kDayAfterLast)
        ThrowConversion(text, where, "a date between the years 1 and 9999");
    return value;
}

std::string FormatInteger(int value) { return std::to_string(value); }

std::string FormatFlag(bool value) { return value ? "1" : "0"; }

std::string FormatDateTime(double value) {
    if (!std::isfinite(value))
        throw TError(QStringLiteral("A date-time value is not a finite number."));
    // Catches negative zero too, which would otherwise come out as "-0".
    if (value == 0)
        return "0";
    // Scientific form with 15 significant digits: [-]d.dddddddddddddde[+-]xx
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string_view scientific(buffer, size_t(end - buffer));
    const bool negative = scientific.front() == '-';
    if (negative)
        scientific.remove_prefix(1);
    const size_t exponentAt = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, exponentAt))
        if (IsDigit(c))
            digits += c;
    int exponent = 0;
    std::string_view exponentText = scientific.substr(exponentAt + 1);
    // from_chars accepts a leading minus but no plus.
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // The exponent places the separator among the digits. 45000.75 has digits 4500075 and exponent
    // 4, so five digits go before the separator; 1200 has digits 12 and exponent 3 and is filled
    // up with two zeros; 0.0625 has digits 625 and exponent -2, so one zero comes before them in
    // the fraction.
    std::string integerPart;
    std::string fraction;
    if (exponent >= 0) {
        const size_t integerDigits = size_t(exponent) + 1;
        if (digits.size() <= integerDigits) {
            integerPart = digits + std::string(integerDigits - digits.size(), '0');
        } else {
            integerPart = digits.substr(0, integerDigits);
            fraction = digits.substr(integerDigits);
        }
    } else {
        integerPart = "0";
        fraction = std::string(size_t(-exponent - 1), '0') + digits;
    }
    std::string result = negative ? "-" : "";
    result += integerPart;
    if (!fraction.empty())
        result += DecimalSeparator() + fraction;
    return result;
}

// Never returns an empty text, as a locale without a decimal point gets "."; the scan in
// TryParseDateTime relies on that, since an empty separator would match anywhere.
const std::string& DecimalSeparator() {
    std::string& separator = SeparatorStorage();
    if (separator.empty()) {
        const QString point = QLocale::system().decimalPoint();
        separator = point.isEmpty() ? std::string(1, '.') : point.toStdString();
    }
    return separator;
}

void SetDecimalSeparator(const std::string& separator) { SeparatorStorage() = separator; }

QDate DateFromDayNumber(int day) { return kDayZero.addDays(day); }

int DayNumberFromDate(QDate date) { return int(kDayZero.daysTo(date)); }

QDateTime DateTimeFromDays(double days) {
    // Like TDateTime: the whole part counts days (also before day 0), the
    // fraction's magnitude is always the time after midnight of that day.
    double whole = std::trunc(days);
    // The sign belongs to the day alone: -1.25 is day -1, 29 December 1899, at 06:00.
    qint64 milliseconds = std::llround(std::fabs(days - whole) * kMillisecondsPerDay);
    if (milliseconds >= kMillisecondsPerDay) {
        milliseconds -= kMillisecondsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = kDayZero.addDays(qint64(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(milliseconds)));
}

double DaysFromDateTime(const QDateTime& dateTime) {
    const double day = double(kDayZero.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / kMillisecondsPerDay;
    // Before day 0 the time is subtracted, to match DateTimeFromDays: 29 December 1899 at 06:00
    // gives -1 - 0.25 = -1.25.
    return day >= 0 ? day + fraction : day - fraction;
}

} // namespace ValueForms
