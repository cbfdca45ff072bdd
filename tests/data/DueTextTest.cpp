/*
 * Checks how days are put into words and how date values are taken apart and put together. A value
 * is a double: its whole part counts days from 30 December 1899 and its fraction is the time of
 * day. The due-text tests pass today in as an argument, so no result hangs on the clock. The rest
 * build values from known dates, send them through CombineDateAndTime or SplitDateTime, and
 * compare with the calendar day and time expected.
 */
#include "data/DueText.h"

#include "data/ValueForms.h"

#include <gtest/gtest.h>

using namespace ValueForms;

TEST(DueText, CountsCalendarDaysFromToday) {
    const QDate today(2026, 12, 15);
    struct Case {
        bool useDueDate;
        QDate due;
        const char* text;
    };
    for (const Case& c : {
             Case{false, today, "No due date."},
             Case{false, today.addDays(-3), "No due date."},
             Case{true, today.addDays(-1), "Due date passed"},
             Case{true, today.addYears(-2), "Due date passed"},
             Case{true, today, "Due today"},
             Case{true, today.addDays(1), "Due tomorrow"},
             Case{true, today.addDays(2), "Due in 2 days."},
             Case{true, today.addDays(5), "Due in 5 days."},
             Case{true, today.addDays(10), "Due in 10 days."},
             Case{true, today.addDays(1200), "Due in 1200 days."},
         })
        EXPECT_EQ(DueText(c.useDueDate, c.due, today), QLatin1String(c.text)) << c.text;
}

TEST(DueText, TomorrowAcrossTheTurnOfTheYear) {
    EXPECT_EQ(DueText(true, QDate(2027, 1, 1), QDate(2026, 12, 31)), "Due tomorrow");
    // 2024 is a leap year, so 29 February lies between the two days and 1 March is two days off,
    // not tomorrow.
    EXPECT_EQ(DueText(true, QDate(2024, 3, 1), QDate(2024, 2, 28)), "Due in 2 days.");
}

TEST(CombineDateAndTime, TakesTheDayOfOneValueAndTheTimeOfDayOfTheOther) {
    const double march15Evening = DaysFromDateTime(QDateTime(QDate(2027, 3, 15), QTime(17, 45)));
    const double anyDayAt0930 = DaysFromDateTime(QDateTime(QDate(2001, 7, 4), QTime(9, 30)));
    const double combined = CombineDateAndTime(march15Evening, anyDayAt0930);
    EXPECT_EQ(DateTimeFromDays(combined), QDateTime(QDate(2027, 3, 15), QTime(9, 30)));
    // From the zero day on, exactly whole days of the date plus the
    // fraction of the time.
    const int march15 = DayNumberFromDate(QDate(2027, 3, 15));
    const int july4 = DayNumberFromDate(QDate(2001, 7, 4));
    // Compared without a tolerance: the result must equal this sum to the last bit, so the
    // fraction has to come from the subtraction before the day is added.
    EXPECT_EQ(combined, march15 + (anyDayAt0930 - july4));

    // Midnight on either side.
    EXPECT_EQ(CombineDateAndTime(march15, anyDayAt0930), combined);
    EXPECT_EQ(CombineDateAndTime(march15Evening, july4), march15);
}

// Before the zero day the fraction still counts forward in time although the value is negative: 29
// December 1899 at 09:30 is about -1.396. Plainly adding 0.396 to -1 would give -0.604, which
// reads as 14:30 on 30 December.
TEST(CombineDateAndTime, DaysBeforeTheZeroDayStayOnTheirDay) {
    const double at0930 = DaysFromDateTime(QDateTime(QDate(2001, 7, 4), QTime(9, 30)));
    for (const QDate day : {QDate(1899, 12, 29), QDate(1850, 6, 1)}) {
        const double dayAtNoon = DaysFromDateTime(QDateTime(day, QTime(12, 0)));
        EXPECT_EQ(DateTimeFromDays(CombineDateAndTime(dayAtNoon, at0930)),
                  QDateTime(day, QTime(9, 30)))
            << day.toString(Qt::ISODate).toStdString();
    }
}

TEST(SplitDateTime, GivesTheDayAndTheWallClockTimeOfAValue) {
    struct Case {
        double value;
        QDate day;
        QTime time;
    };
    // The day is the whole part cut towards zero and the time is the size of the fraction, so -1.5
    // is day -1 at noon and -0.25 is day 0 at 06:00.
    for (const Case& c : {
             Case{46350.75, QDate(2026, 11, 24), QTime(18, 0)},
             Case{0, QDate(1899, 12, 30), QTime(0, 0)},
             Case{-1.5, QDate(1899, 12, 29), QTime(12, 0)},
             Case{-0.25, QDate(1899, 12, 30), QTime(6, 0)},
             // A fraction that rounds to a whole day is the next midnight.
             Case{46350.9999999999, QDate(2026, 11, 25), QTime(0, 0)},
         }) {
        const TDayAndTime split = SplitDateTime(c.value);
        EXPECT_EQ(split.day, c.day) << c.value;
        EXPECT_EQ(split.time, c.time) << c.value;
    }
}

TEST(SplitDateTime, TurnsBackIntoTheSameValue) {
    for (const double value : {46461.3958333333, 46350.75, 12.5}) {
        const TDayAndTime split = SplitDateTime(value);
        // The tolerance of 1e-8 days is just under a millisecond. It is needed because
        // 46461.3958333333 is 09:30 cut off after ten decimals.
        EXPECT_NEAR(CombineDateAndTime(DayNumberFromDate(split.day), DaysOfTime(split.time)), value,
                    1e-8)
            << value;
    }
}
