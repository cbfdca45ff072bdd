/*
 * Checks repeat rules written in the RRULE text format, from parsing to days and to English words.
 * A table of rules drives two parameterized tests: one asks TRecurrence for a run of occurrences,
 * the other walks the same days one step at a time with NextAfter. The remaining tests cover
 * refused text, a rule without any day, lowering COUNT, and the sentences that RepeatWords and
 * RepeatSentence build from a rule.
 */
#include "data/Recurrence.h"

#include "data/RepeatWords.h"

#include <QLocale>
#include <ctime>
#include <gtest/gtest.h>
#include <libical/ical.h>

// The days a repeat rule gives, where hand-written date code goes wrong:
// months without a 31st, leap days, the last Friday, BYSETPOS, COUNT and
// UNTIL. Each case is checked twice: against the days written out here, and
// against libical's own expansion of the same rule from the same start.

namespace {

QDate Day(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// The day list must not be empty, and its first entry is the start itself, so every start has to
// be a day on which its rule falls.
struct TRuleCase {
    const char* name;
    const char* rule;
    const char* start;
    std::vector<const char*> days; // the first occurrences, the start included
    bool ends = false;             // no day follows the last one listed
    // The rule as libical's expansion gets it, when it differs: that
    // expansion runs on times, where a DATE UNTIL ends before its day.
    const char* asTimes = nullptr;
};

// Rules without an end list enough days to pass the hard spot. The rule for the 31st goes from
// January to March to May, leaving out the short months instead of moving to their last day. UNTIL
// includes its own day, so 10 January 2027 is still listed.
const TRuleCase kRuleCases[] = {
    {"Daily", "FREQ=DAILY", "2026-12-30", {"2026-12-30", "2026-12-31", "2027-01-01"}},
    {"WeeklyOnSeveralDays",
     "FREQ=WEEKLY;BYDAY=MO,TH",
     "2026-12-21",
     {"2026-12-21", "2026-12-24", "2026-12-28", "2026-12-31", "2027-01-04"}},
    {"EveryTwoWeeks",
     "FREQ=WEEKLY;INTERVAL=2",
     "2026-12-18",
     {"2026-12-18", "2027-01-01", "2027-01-15"}},
    {"MonthlyOnThe31stSkipsShortMonths",
     "FREQ=MONTHLY;BYMONTHDAY=31",
     "2027-01-31",
     {"2027-01-31", "2027-03-31", "2027-05-31", "2027-07-31", "2027-08-31"}},
    {"LastFridayOfTheMonth",
     "FREQ=MONTHLY;BYDAY=-1FR",
     "2026-12-25",
     {"2026-12-25", "2027-01-29", "2027-02-26", "2027-03-26"}},
    {"LastWeekdayOfTheMonthBySetPos",
     "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
     "2026-12-31",
     {"2026-12-31", "2027-01-29", "2027-02-26", "2027-03-31", "2027-04-30"}},
    {"YearlyOnTheLeapDay",
     "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29",
     "2028-02-29",
     {"2028-02-29", "2032-02-29", "2036-02-29"}},
    {"CountEnds",
     "FREQ=DAILY;COUNT=3",
     "2026-12-18",
     {"2026-12-18", "2026-12-19", "2026-12-20"},
     true},
    {"UntilEnds",
     "FREQ=WEEKLY;UNTIL=20270110",
     "2026-12-20",
     {"2026-12-20", "2026-12-27", "2027-01-03", "2027-01-10"},
     true,
     "FREQ=WEEKLY;UNTIL=20270110T235959Z"},
    {"UntilAsUtcTimeEndsOnItsDay",
     "FREQ=DAILY;UNTIL=20261220T235959Z",
     "2026-12-18",
     {"2026-12-18", "2026-12-19", "2026-12-20"},
     true},
};

class RuleDays : public testing::TestWithParam<TRuleCase> {};

// libical's own expansion, from midnight of the start day in UTC.
std::vector<QDate> LibicalExpansion(const char* rule, QDate start, int count) {
    // One element more than asked for, and zeros from the start: a zero marks the end, so a rule
    // that gives fewer days than asked for stops the loop below early.
    std::vector<time_t> times(size_t(count) + 1, 0);
    const time_t midnight = QDateTime(start, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    icalrecur_expand_recurrence(rule, midnight, count, times.data());
    std::vector<QDate> days;
    for (int i = 0; i < count && times[size_t(i)] != 0; ++i)
        days.push_back(QDateTime::fromSecsSinceEpoch(times[size_t(i)], Qt::UTC).date());
    return days;
}

TEST_P(RuleDays, OccurrencesAreTheListedDaysAndLibicalsOwn) {
    const TRuleCase& c = GetParam();
    const std::optional<TRecurrence> rule = TRecurrence::Parse(QString::fromLatin1(c.rule));
    ASSERT_TRUE(rule) << c.rule;
    std::vector<QDate> expected;
    for (const char* day : c.days)
        expected.push_back(Day(day));
    // For a rule that ends, two more days are asked for than listed. With COUNT=3 the call asks
    // for five and must give three, which proves the end; asking for three would prove nothing.
    const int asked = int(expected.size()) + (c.ends ? 2 : 0);
    const std::vector<QDate> days = rule->Occurrences(Day(c.start), asked);
    EXPECT_EQ(days, expected);
    // The reference expansion works on times, and its start is midnight in UTC. With the process
    // in UTC as well, no offset can push an occurrence onto a neighbouring day.
    qputenv("TZ", "UTC");
    tzset();
    EXPECT_EQ(days, LibicalExpansion(c.asTimes ? c.asTimes : c.rule, Day(c.start), asked));
}

// Stepping from occurrence to occurrence, as finishing does, gives the
// same days, and counts how many occurrences each step passed.
TEST_P(RuleDays, StepsFromEachOccurrenceToTheNext) {
    const TRuleCase& c = GetParam();
    const TRecurrence rule = *TRecurrence::Parse(QString::fromLatin1(c.rule));
    const QDate start = Day(c.start);
    for (size_t i = 0; i + 1 < c.days.size(); ++i) {
        // The start is passed along with the current day because COUNT and INTERVAL are reckoned
        // from it, not from the day last reached.
        const std::optional<TRecurrence::TNext> next = rule.NextAfter(start, Day(c.days[i]));
        ASSERT_TRUE(next) << c.days[i];
        EXPECT_EQ(next->day, Day(c.days[i + 1]));
        // The count includes the start and the current day: from the first day one occurrence has
        // passed, from the third day three.
        EXPECT_EQ(next->passed, int(i) + 1);
    }
    // After the last listed day, a rule that ends must give nothing, while an endless one must
    // still find a day.
    const std::optional<TRecurrence::TNext> last = rule.NextAfter(start, Day(c.days.back()));
    EXPECT_EQ(last.has_value(), !c.ends);
}

// The case names become part of the test names, so they may hold only letters and digits and must
// differ from one another.
INSTANTIATE_TEST_SUITE_P(Recurrence, RuleDays, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Recurrence, TextThatIsNoRuleIsRefused) {
    // The rule without FREQ lacks the one part that a rule needs. The last text is well formed but
    // counts in another calendar, and is refused as well.
    for (const char* text :
         {"", "   ", "FREQ=SOMETIMES", "BYDAY=MO", "not a rule", "RSCALE=HEBREW;FREQ=YEARLY"})
        EXPECT_FALSE(TRecurrence::Parse(QString::fromLatin1(text))) << text;
}

TEST(Recurrence, ARuleThatNeverFallsEndsTheLookInsteadOfHanging) {
    // February has no 30th in any year, so a search without a limit would go on for ever.
    const TRecurrence rule =
        *TRecurrence::Parse(QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"));
    EXPECT_FALSE(rule.NextAfter(Day("2027-01-01"), Day("2027-01-01")));
}

TEST(Recurrence, CountIsLoweredInPlaceAndEndsAtZero) {
    const TRecurrence rule = *TRecurrence::Parse(QStringLiteral("FREQ=WEEKLY;COUNT=5;BYDAY=MO"));
    // Two of five used leaves COUNT=3, and the other parts keep their text and order. Using all
    // five leaves no rule, which is an empty result, and a rule without COUNT comes back
    // unchanged.
    EXPECT_EQ(rule.WithCountUsed(2), QStringLiteral("FREQ=WEEKLY;COUNT=3;BYDAY=MO"));
    EXPECT_FALSE(rule.WithCountUsed(5));
    const TRecurrence endless = *TRecurrence::Parse(QStringLiteral("FREQ=DAILY"));
    EXPECT_EQ(endless.WithCountUsed(3), QStringLiteral("FREQ=DAILY"));
}

struct TWordsCase {
    const char* rule;
    const char* words;
};

TEST(RepeatWords, SayTheRuleAsAPersonWould) {
    // Monday to Friday together are said as "weekday", also with BYSETPOS=-1, where the set's last
    // day is meant. A part that has no wording, such as BYWEEKNO, is added in brackets as written,
    // so the sentence does not hide it.
    const TWordsCase cases[] = {
        {"FREQ=DAILY", "every day"},
        {"FREQ=DAILY;INTERVAL=3", "every 3 days"},
        {"FREQ=WEEKLY;BYDAY=MO", "every week on Monday"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR", "every 2 weeks on Monday, Wednesday and Friday"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "every weekday"},
        {"FREQ=MONTHLY;BYMONTHDAY=31", "every month on the 31st"},
        {"FREQ=MONTHLY;BYMONTHDAY=1,15", "every month on the 1st and 15th"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "every month on the last day"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "every month on the last Friday"},
        {"FREQ=MONTHLY;BYDAY=2TU", "every month on the 2nd Tuesday"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "every month on the last weekday"},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "every year on 29 February"},
        {"FREQ=YEARLY;BYMONTH=5;BYDAY=2SU", "every year on the 2nd Sunday of May"},
        {"FREQ=YEARLY;BYMONTH=3", "every year in March"},
        {"FREQ=HOURLY;INTERVAL=4", "every 4 hours"},
        {"FREQ=DAILY;COUNT=5", "every day, 5 times"},
        {"FREQ=DAILY;COUNT=1", "every day, once more"},
        {"FREQ=WEEKLY;UNTIL=20270110", "every week, until 10 January 2027"},
        {"FREQ=YEARLY;BYWEEKNO=20", "every year (BYWEEKNO=20)"},
    };
    // Named outright so that the expected names do not depend on the machine's language.
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    for (const TWordsCase& c : cases) {
        const TRecurrence rule = *TRecurrence::Parse(QString::fromLatin1(c.rule));
        EXPECT_EQ(RepeatWords(rule, english), QString::fromUtf8(c.words)) << c.rule;
    }
}

TEST(RepeatWords, DayAndMonthNamesComeFromTheLocale) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const TRecurrence rule = *TRecurrence::Parse(QStringLiteral("FREQ=YEARLY;BYMONTH=3;BYDAY=1MO"));
    // Just the names of the day and month are German; the sentence around them and the ordinal
    // stay English.
    EXPECT_EQ(RepeatWords(rule, german), QStringLiteral("every year on the 1st Montag of März"));
}

TEST(RepeatWords, ARuleThatCannotBeReadIsShownAsWritten) {
    // RepeatSentence takes the rule as text, not as a parsed TRecurrence, so it can still quote a
    // rule that Parse refuses.
    EXPECT_EQ(RepeatSentence(QStringLiteral("FREQ=SOMETIMES"), QLocale::c()),
              QStringLiteral("repeats by a rule Tasklume cannot read: FREQ=SOMETIMES"));
}

} // namespace
