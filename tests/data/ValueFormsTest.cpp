/*
 * Checks the conversions between stored text and typed values: integers, flags and date-times held
 * as day counts. Inputs that must parse are compared with the expected value, while inputs that
 * must fail go through a helper that turns the thrown TError into its message. The decimal
 * separator is shared by reading and writing and outlives a single call, so a test that changes it
 * has to put it back.
 */
#include "data/ValueForms.h"
#include "util/Error.h"

#include <gtest/gtest.h>

using namespace ValueForms;

namespace {

// Runs a parse that must fail and gives its message.
template <class Parse> QString FailureOf(Parse parse) {
    try {
        parse();
    } catch (const TError& error) {
        // Only TError is caught; an exception of another type leaves the helper and fails the
        // test.
        return error.message();
    }
    // ADD_FAILURE records the failure and carries on, so a value is still returned: an empty
    // message, which the callers' checks reject too.
    ADD_FAILURE() << "the value was accepted";
    return {};
}

// Holds a separator for one block, also when that block is left early. The destructor sets "." and
// not the previous separator, so these scopes must not be nested.
class DecimalSeparatorScope {
public:
    explicit DecimalSeparatorScope(const std::string& separator) { SetDecimalSeparator(separator); }
    ~DecimalSeparatorScope() { SetDecimalSeparator("."); }
};

} // namespace

TEST(ValueForms, IntegersAcceptOnlyPlainDecimalNumbersInRange) {
    struct Case {
        const char* text;
        int value;
    };
    // 2147483648 does not fit a 32-bit int before the minus applies, hence -2147483647 - 1 for the
    // lowest value.
    for (const Case& c : {Case{"0", 0}, Case{"42", 42}, Case{"-7", -7}, Case{"007", 7},
                          Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483647 - 1}})
        EXPECT_EQ(ParseInteger(c.text, "ToDo/Tab"), c.value) << c.text;

    for (const char* text : {"", "12abc", " 12", "12 ", "1e5", "99999999999", "2147483648", "0x10",
                             "\xD9\xA3" /* Arabic-Indic three */, "-", "+", "1.0", "--1"})
        EXPECT_FALSE(FailureOf([&] { ParseInteger(text, "ToDo/Tab"); }).isEmpty()) << text;
}

TEST(ValueForms, FailureMessagesNameTheElementTheValueAndTheWantedType) {
    const QString empty = FailureOf([] { ParseInteger("", "Reminder/Enabled"); });
    EXPECT_TRUE(empty.contains("Reminder/Enabled")) << empty.toStdString();
    EXPECT_TRUE(empty.contains("empty value")) << empty.toStdString();
    EXPECT_TRUE(empty.contains("integer")) << empty.toStdString();

    const QString text = FailureOf([] { ParseInteger("12abc", "ToDo/Tab"); });
    EXPECT_TRUE(text.contains("\"12abc\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("integer")) << text.toStdString();

    const QString date = FailureOf([] { ParseDateTime("", "Reminder/Time"); });
    EXPECT_TRUE(date.contains("floating-point number")) << date.toStdString();
}

TEST(ValueForms, FlagsAreSetWhenNotZero) {
    EXPECT_FALSE(ParseFlag("0", "x"));
    EXPECT_TRUE(ParseFlag("1", "x"));
    // Reading takes other nonzero numbers as set, but writing gives just "1" or "0", so a "2" does
    // not survive a round trip.
    EXPECT_TRUE(ParseFlag("2", "x"));
    EXPECT_TRUE(ParseFlag("-1", "x"));
    EXPECT_EQ(FormatFlag(true), "1");
    EXPECT_EQ(FormatFlag(false), "0");
}

TEST(ValueForms, DateTimesAreWrittenInPlainNotationWithFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen digits count from the first nonzero one: 38650 uses five, leaving ten decimals for
    // the third. 46371.999999999993 needs more than fifteen, so it rounds up to 46372 and loses
    // its trailing zeros.
    for (const Case& c : {
             Case{38650.75, "38650.75"},
             Case{38650.0, "38650"},
             Case{0.0, "0"},
             Case{-0.0, "0"},
             Case{-1.25, "-1.25"},
             Case{0.000001, "0.000001"},
             Case{1.0 / 3.0, "0.333333333333333"},
             Case{38650.0 + 1.0 / 3.0, "38650.3333333333"},
             Case{46371.999999999993, "46372"},
             Case{1e20, "100000000000000000000"},
         })
        EXPECT_EQ(FormatDateTime(c.value), c.text) << c.value;
}

TEST(ValueForms, DateTimesUseTheLocaleDecimalSeparator) {
    DecimalSeparatorScope comma(",");
    EXPECT_EQ(FormatDateTime(38650.75), "38650,75");
    EXPECT_DOUBLE_EQ(ParseDateTime("38650,75", "x"), 38650.75);
    EXPECT_FALSE(FailureOf([] { ParseDateTime("38650.75", "x"); }).isEmpty());
}

TEST(ValueForms, DateTimeReadingAcceptsOnlyDecimalNumbers) {
    // The limits apply to the whole day: 2958465.99 passes and 2958466 fails, -693593.5 passes and
    // -693594 fails.
    for (const char* text : {"38650.75", "38650", "-1.5", ".5", "5.", "2958465.99", "-693593.5"})
        EXPECT_NO_THROW(ParseDateTime(text, "x")) << text;
    for (const char* text : {"", ".", "1e5", "38650.75.1", " 1", "1 ", "abc", "inf", "nan", "0x10",
                             "2958466", "-693594", "100000000000000000000"})
        EXPECT_FALSE(FailureOf([&] { ParseDateTime(text, "x"); }).isEmpty()) << text;
}

TEST(ValueForms, DateTimesRoundTripThroughText) {
    // The tolerance grows with the value because the text keeps a fixed number of significant
    // digits; 1e-12 covers values near zero.
    for (double value : {38650.75, 45000.123456789, 0.5, -693593.0, 2958465.99998843})
        EXPECT_NEAR(ParseDateTime(FormatDateTime(value), "x"), value, 1e-9 * std::abs(value) + 1e-12);
}

TEST(ValueForms, DayNumbersCountFromThe30thOfDecember1899) {
    EXPECT_EQ(DateFromDayNumber(36526), QDate(2000, 1, 1));
    EXPECT_EQ(DateFromDayNumber(0), QDate(1899, 12, 30));
    EXPECT_EQ(DayNumberFromDate(QDate(2005, 10, 25)), 38650);
    EXPECT_EQ(DateTimeFromDays(38650.75), QDateTime(QDate(2005, 10, 25), QTime(18, 0)));
    // Before day 0 the fraction still counts forward from midnight.
    EXPECT_EQ(DateTimeFromDays(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The time of day is subtracted from a negative day: 06:00 on day -1 gives -1 - 0.25, whereas
    // plain elapsed time would give -0.75.
    EXPECT_DOUBLE_EQ(DaysFromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_DOUBLE_EQ(DaysFromDateTime(QDateTime(QDate(2005, 10, 25), QTime(18, 0))), 38650.75);
    // A fraction that rounds to a whole day moves to the next midnight.
    EXPECT_EQ(DateTimeFromDays(38650.9999999999), QDateTime(QDate(2005, 10, 26), QTime(0, 0)));
}
