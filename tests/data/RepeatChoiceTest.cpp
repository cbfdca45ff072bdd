#include "data/RepeatChoice.h"

#include <QLocale>
#include <gtest/gtest.h>

// The task editor's "Repeat" row as values: which rules it shows, the text
// it writes for what it shows, and which rules it must leave alone.

namespace {

QDate Day(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

TWeekdays Days(std::initializer_list<int> qtDays) {
    TWeekdays days = {};
    for (int day : qtDays)
        days[size_t(day - 1)] = true;
    return days;
}

struct TShownCase {
    const char* name;
    const char* rule;
    const char* due;
    TRepeatChoice choice;
    // The row's own text for the choice; nullptr: the rule's own text.
    const char* written = nullptr;
};

// 15 December 2026 is the 3rd Tuesday of its month, 25 December 2026 the
// last (and 4th) Friday.
const TShownCase kShownCases[] = {
    {"Daily", "FREQ=DAILY", "2026-12-15", {.frequency = TRepeatFrequency::Daily}},
    {"EveryThreeDaysFourTimes",
     "FREQ=DAILY;INTERVAL=3;COUNT=4",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Daily,
      .interval = 3,
      .end = TRepeatEnd::AfterCount,
      .count = 4}},
    {"WeeklyOnTwoDaysFiveTimes",
     "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=5",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly,
      .weekdays = Days({1, 4}),
      .end = TRepeatEnd::AfterCount,
      .count = 5}},
    {"EveryTwoWeeksUntilADay",
     "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;UNTIL=20270131",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly,
      .interval = 2,
      .weekdays = Days({2, 7}),
      .end = TRepeatEnd::OnDate,
      .until = Day("2027-01-31")}},
    {"MonthlyOnTheDueDay", "FREQ=MONTHLY", "2027-01-31", {.frequency = TRepeatFrequency::Monthly}},
    {"Quarterly",
     "FREQ=MONTHLY;INTERVAL=3",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly, .interval = 3}},
    {"MonthlyOnThe3rdTuesday",
     "FREQ=MONTHLY;BYDAY=3TU",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly, .monthlyDay = TMonthlyDay::SameWeekday}},
    {"MonthlyOnThe2ndMonday",
     "FREQ=MONTHLY;BYDAY=2MO",
     "2026-12-14",
     {.frequency = TRepeatFrequency::Monthly, .monthlyDay = TMonthlyDay::SameWeekday}},
    {"MonthlyOnTheLastFriday",
     "FREQ=MONTHLY;BYDAY=-1FR",
     "2026-12-25",
     {.frequency = TRepeatFrequency::Monthly, .monthlyDay = TMonthlyDay::LastWeekday}},
    {"YearlyOnTheLeapDay", "FREQ=YEARLY", "2028-02-29", {.frequency = TRepeatFrequency::Yearly}},
    // Other spellings of the same: shown, and written the row's way.
    {"WeeklyOnTheDueDatesWeekday",
     "FREQ=WEEKLY",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly, .weekdays = Days({2})},
     "FREQ=WEEKLY;BYDAY=TU"},
    {"PartsInAnotherOrder",
     "COUNT=5;BYDAY=TH,MO;FREQ=WEEKLY",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly,
      .weekdays = Days({1, 4}),
      .end = TRepeatEnd::AfterCount,
      .count = 5},
     "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=5"},
    {"EveryWeekdayAsDaily",
     "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly, .weekdays = Days({1, 2, 3, 4, 5})},
     "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"},
    {"MonthlyNamingTheDueDay",
     "FREQ=MONTHLY;BYMONTHDAY=15",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly},
     "FREQ=MONTHLY"},
    {"YearlyNamingTheDueDay",
     "FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=15",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Yearly},
     "FREQ=YEARLY"},
    {"UntilAsATime",
     "FREQ=DAILY;UNTIL=20261220T235959Z",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Daily, .end = TRepeatEnd::OnDate, .until = Day("2026-12-20")},
     "FREQ=DAILY;UNTIL=20261220"},
    {"SundayWeeksOfOneWeek",
     "FREQ=WEEKLY;WKST=SU;BYDAY=MO,SA",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly, .weekdays = Days({1, 6})},
     "FREQ=WEEKLY;BYDAY=MO,SA"},
};

void PrintTo(const TShownCase& c, std::ostream* os) {
    *os << c.rule;
}

class ShownRule : public testing::TestWithParam<TShownCase> {};

// Read and written again, a rule gives the same days from the due date, so
// a user who opens it and changes nothing changes nothing.
TEST_P(ShownRule, IsReadAsItsChoiceAndWrittenBackToTheSameDays) {
    const TShownCase& c = GetParam();
    const QDate due = Day(c.due);
    const TRepeatReading reading = ReadRepeat(QString::fromLatin1(c.rule), due);
    EXPECT_TRUE(reading.exact);
    EXPECT_EQ(reading.choice, c.choice);

    const QString written = ToRule(c.choice, due);
    EXPECT_EQ(written, QString::fromLatin1(c.written ? c.written : c.rule));
    const std::optional<TRecurrence> before = TRecurrence::Parse(QString::fromLatin1(c.rule));
    const std::optional<TRecurrence> after = TRecurrence::Parse(written);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->Occurrences(due, 12), before->Occurrences(due, 12));

    const TRepeatReading again = ReadRepeat(written, due);
    EXPECT_TRUE(again.exact);
    EXPECT_EQ(again.choice, c.choice);
}

INSTANTIATE_TEST_SUITE_P(RepeatChoice, ShownRule, testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TKeptCase {
    const char* name;
    const char* rule;
    const char* due;
    // What the row takes over for a user who replaces the rule.
    TRepeatChoice nearest;
};

const TKeptCase kKeptCases[] = {
    {"BySetPos",
     "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=6",
     "2026-12-31",
     {.frequency = TRepeatFrequency::Monthly, .end = TRepeatEnd::AfterCount, .count = 6}},
    {"Hourly", "FREQ=HOURLY;INTERVAL=4", "2026-12-15", {.frequency = TRepeatFrequency::Daily}},
    {"AtAnHour", "FREQ=DAILY;BYHOUR=9", "2026-12-15", {.frequency = TRepeatFrequency::Daily}},
    {"NumberedDayInAWeek",
     "FREQ=WEEKLY;BYDAY=1MO",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly}},
    {"SundayWeeksEveryOtherWeek",
     "FREQ=WEEKLY;INTERVAL=2;WKST=SU;BYDAY=MO,SU",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Weekly, .interval = 2, .weekdays = Days({1, 7})}},
    {"AnotherDayOfTheMonth",
     "FREQ=MONTHLY;BYMONTHDAY=10",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly}},
    {"TwoDaysOfTheMonth",
     "FREQ=MONTHLY;BYMONTHDAY=1,15",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly}},
    {"AnotherWeekOfTheMonth",
     "FREQ=MONTHLY;BYDAY=2TU",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly, .monthlyDay = TMonthlyDay::SameWeekday}},
    {"LastWeekdayBeforeTheLastWeek",
     "FREQ=MONTHLY;BYDAY=-1TU",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Monthly, .monthlyDay = TMonthlyDay::SameWeekday}},
    {"TheFifthTuesday",
     "FREQ=MONTHLY;BYDAY=5TU",
     "2026-12-29",
     {.frequency = TRepeatFrequency::Monthly, .monthlyDay = TMonthlyDay::SameWeekday}},
    {"AnotherMonth",
     "FREQ=YEARLY;BYMONTH=3",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Yearly}},
    {"AWeekdayOfAMonth",
     "FREQ=YEARLY;BYMONTH=5;BYDAY=2SU",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Yearly}},
    {"AWeekOfTheYear",
     "FREQ=YEARLY;BYWEEKNO=20",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Yearly}},
    {"MoreTimesThanTheRowCounts",
     "FREQ=DAILY;COUNT=1000",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Daily,
      .end = TRepeatEnd::AfterCount,
      .count = kMaxRepeatCount}},
    {"ALongerStepThanTheRowTakes",
     "FREQ=DAILY;INTERVAL=1000",
     "2026-12-15",
     {.frequency = TRepeatFrequency::Daily, .interval = kMaxRepeatInterval}},
    {"TextThatIsNoRule", "every other day", "2026-12-15", {}},
};

void PrintTo(const TKeptCase& c, std::ostream* os) {
    *os << c.rule;
}

class KeptRule : public testing::TestWithParam<TKeptCase> {};

TEST_P(KeptRule, IsReportedAsOneTheRowCannotShowAndKeptAsItIs) {
    const TKeptCase& c = GetParam();
    const QDate due = Day(c.due);
    const QString rule = QString::fromLatin1(c.rule);
    const TRepeatReading reading = ReadRepeat(rule, due);
    EXPECT_FALSE(reading.exact);
    EXPECT_EQ(reading.choice, c.nearest);
    // Whatever the row shows in its place is a choice of the user's.
    EXPECT_EQ(RuleToStore(rule, reading.choice, due), ToRule(reading.choice, due));
}

INSTANTIATE_TEST_SUITE_P(RepeatChoice, KeptRule, testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RepeatChoice, TheLoadedTextStaysWhileTheRowMeansIt) {
    const QString loaded = QStringLiteral("COUNT=5;BYDAY=TH,MO;FREQ=WEEKLY");
    const QDate due = Day("2026-12-17");
    TRepeatChoice shown = ReadRepeat(loaded, due).choice;
    EXPECT_EQ(RuleToStore(loaded, shown, due), loaded);
    // Another due date leaves a weekly repeat's days as they were.
    EXPECT_EQ(RuleToStore(loaded, shown, due.addDays(3)), loaded);

    shown.count = 6;
    EXPECT_EQ(RuleToStore(loaded, shown, due), QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TH;COUNT=6"));
    shown.frequency = TRepeatFrequency::Never;
    EXPECT_EQ(RuleToStore(loaded, shown, due), QString());
    EXPECT_EQ(RuleToStore(QString(), TRepeatChoice{}, due), QString());
}

// A monthly repeat named by its day falls on the due date's day: a due
// date moved to another day takes the repeat with it.
TEST(RepeatChoice, AMonthlyDayFollowsTheDueDate) {
    const QString loaded = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=15");
    const TRepeatChoice shown = ReadRepeat(loaded, Day("2026-12-15")).choice;
    EXPECT_EQ(RuleToStore(loaded, shown, Day("2026-12-15")), loaded);
    EXPECT_EQ(RuleToStore(loaded, shown, Day("2026-12-20")), QStringLiteral("FREQ=MONTHLY"));

    TRepeatChoice lastFriday = shown;
    lastFriday.monthlyDay = TMonthlyDay::LastWeekday;
    EXPECT_EQ(ToRule(lastFriday, Day("2026-12-25")), QStringLiteral("FREQ=MONTHLY;BYDAY=-1FR"));
}

TEST(RepeatChoice, AWeeklyRepeatWithoutDaysFallsOnTheDueDatesWeekday) {
    const TRepeatChoice weekly{.frequency = TRepeatFrequency::Weekly};
    EXPECT_EQ(ToRule(weekly, Day("2026-12-18")), QStringLiteral("FREQ=WEEKLY;BYDAY=FR"));
}

struct TMonthlyCase {
    const char* due;
    std::vector<TMonthlyDay> offered;
    std::vector<const char*> texts;
};

TEST(RepeatChoice, TheDueDateOffersTheMonthlyDaysThatFitIt) {
    using enum TMonthlyDay;
    const TMonthlyCase cases[] = {
        {"2026-12-01", {SameDay, SameWeekday}, {"on day 1", "on the 1st Tuesday"}},
        {"2026-12-15", {SameDay, SameWeekday}, {"on day 15", "on the 3rd Tuesday"}},
        // The 4th Friday is the month's last.
        {"2026-12-25",
         {SameDay, SameWeekday, LastWeekday},
         {"on day 25", "on the 4th Friday", "on the last Friday"}},
        {"2026-12-28",
         {SameDay, SameWeekday, LastWeekday},
         {"on day 28", "on the 4th Monday", "on the last Monday"}},
        // A 5th Tuesday is not in every month: only "the last" is offered.
        {"2026-12-29", {SameDay, LastWeekday}, {"on day 29", "on the last Tuesday"}},
        {"2027-02-22",
         {SameDay, SameWeekday, LastWeekday},
         {"on day 22", "on the 4th Monday", "on the last Monday"}},
    };
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    for (const TMonthlyCase& c : cases) {
        const QDate due = Day(c.due);
        EXPECT_EQ(MonthlyDaysOf(due), c.offered) << c.due;
        QStringList texts;
        for (const TMonthlyDay day : MonthlyDaysOf(due))
            texts << MonthlyDayText(day, due, english);
        QStringList expected;
        for (const char* text : c.texts)
            expected << QString::fromLatin1(text);
        EXPECT_EQ(texts, expected) << c.due;
    }
    EXPECT_EQ(YearlyDayText(Day("2028-02-29"), english), QStringLiteral("on 29 February"));
}

TEST(RepeatChoice, AMonthlyDayTheDueDateLacksBecomesTheNearestItOffers) {
    using enum TMonthlyDay;
    EXPECT_EQ(NearestMonthlyDay(SameWeekday, Day("2026-12-29")), LastWeekday);
    EXPECT_EQ(NearestMonthlyDay(LastWeekday, Day("2026-12-01")), SameWeekday);
    EXPECT_EQ(NearestMonthlyDay(LastWeekday, Day("2026-12-25")), LastWeekday);
    EXPECT_EQ(NearestMonthlyDay(SameDay, Day("2026-12-29")), SameDay);
}

} // namespace
