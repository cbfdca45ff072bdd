/*
 * Translates between recurrence rule texts and the simpler choice a repeat row can show, with the
 * due date supplying the day wherever the rule leaves it open. Reading runs from the text through
 * TRecurrence::Parse to FromRule, which fills in the nearest choice and marks it exact only when
 * the row expresses the whole rule. Writing goes through ToRule, and RuleToStore uses both
 * directions to keep a loaded text whose meaning has not changed. Nothing is held between calls,
 * but the due date must be valid, as its weekday indexes tables.
 */
#include "data/RepeatChoice.h"

#include "data/RuleParts.h"

#include <QStringList>
#include <algorithm>

namespace {

// RFC 5545's weekday names, Monday first as Qt counts.
const char* const kDayCodes[7] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

using RuleParts::QtDayOf;
using RuleParts::Values;

// Which of its kind in the month the due date's weekday is: the 17th is
// the 3rd Thursday when it is a Thursday.
int WeekOfMonth(QDate due) {
    // Days 1 to 7 give 1 and 8 to 14 give 2; the 17th gives 16 / 7 + 1 = 3, and days 29 to 31 give
    // 5.
    return (due.day() - 1) / 7 + 1;
}

bool IsLastOfItsWeekday(QDate due) {
    // A week later would be in the next month. With 30 days the 24th is the last of its weekday
    // (31 > 30), the 23rd is not.
    return due.day() + 7 > due.daysInMonth();
}

TRepeatFrequency FrequencyOf(icalrecurrencetype_frequency frequency) {
    switch (frequency) {
    case ICAL_WEEKLY_RECURRENCE:
        return TRepeatFrequency::Weekly;
    case ICAL_MONTHLY_RECURRENCE:
        return TRepeatFrequency::Monthly;
    case ICAL_YEARLY_RECURRENCE:
        return TRepeatFrequency::Yearly;
    default:
        // Repeats within a day are the nearest to daily the row has.
        return TRepeatFrequency::Daily;
    }
}

// FrequencyOf turns hourly and shorter rules into Daily, so FromRule needs this test on the
// original frequency to tell them from real daily ones.
bool IsDayFrequency(icalrecurrencetype_frequency frequency) {
    return frequency == ICAL_DAILY_RECURRENCE || frequency == ICAL_WEEKLY_RECURRENCE ||
           frequency == ICAL_MONTHLY_RECURRENCE || frequency == ICAL_YEARLY_RECURRENCE;
}

// Parts that pick hours, weeks of the year, days of the year or one of a
// set, or another calendar: none of them has a control in the row.
bool HasPartsTheRowLacks(const icalrecurrencetype& rule) {
    return !Values(rule.by_second).empty() || !Values(rule.by_minute).empty() ||
           !Values(rule.by_hour).empty() || !Values(rule.by_year_day).empty() ||
           !Values(rule.by_week_no).empty() || !Values(rule.by_set_pos).empty() ||
           (rule.rscale && *rule.rscale);
}

// False means the row cannot show the end in full. FromRule still goes on and only withholds the
// exact mark.
bool ReadEnd(const TRecurrence& rule, TRepeatChoice& choice) {
    const std::optional<int> count = rule.Count();
    const std::optional<QDate> until = rule.Until();
    if (count && until)
        return false; // a rule may not have both; the row shows one
    if (count) {
        choice.end = TRepeatEnd::AfterCount;
        // A larger count is cut to what the row can hold, and the return value reports that the
        // cut lost something.
        choice.count = std::min(*count, kMaxRepeatCount);
        return *count <= kMaxRepeatCount;
    }
    if (until) {
        choice.end = TRepeatEnd::OnDate;
        choice.until = *until;
    }
    return true;
}

// Plain weekdays ("MO,TH"), none of them numbered ("1MO").
bool ReadWeekdays(const std::vector<int>& days, TWeekdays& weekdays) {
    for (int day : days) {
        if (icalrecurrencetype_day_position(short(day)) != 0)
            return false;
        // Qt's Monday is 1 and the array starts at 0, which gives the same order as kDayCodes.
        // Days marked before a numbered one is met stay marked.
        weekdays[size_t(QtDayOf(icalrecurrencetype_day_day_of_week(short(day))) - 1)] = true;
    }
    return true;
}

bool ReadDaily(const icalrecurrencetype& rule, TRepeatChoice& choice) {
    const std::vector<int> days = Values(rule.by_day);
    if (!Values(rule.by_month_day).empty() || !Values(rule.by_month).empty())
        return false;
    if (days.empty())
        return true;
    // Every day, but only on some weekdays, is a week on those days.
    choice.frequency = TRepeatFrequency::Weekly;
    // With INTERVAL=2 the days are counted in twos before the weekday filter, which no weekly rule
    // here repeats. The weekdays then stay unread, as && stops first.
    return rule.interval <= 1 && ReadWeekdays(days, choice.weekdays);
}

bool ReadWeekly(const icalrecurrencetype& rule, QDate due, TRepeatChoice& choice) {
    const std::vector<int> days = Values(rule.by_day);
    // A weekly rule without BYDAY falls on the weekday its series starts on, so the due date's
    // weekday is marked.
    if (days.empty())
        choice.weekdays[size_t(due.dayOfWeek() - 1)] = true;
    else if (!ReadWeekdays(days, choice.weekdays))
        return false;
    // Weeks that start on another day than Monday put an "every 2 weeks"
    // on other weeks than the row's rule would.
    const bool mondayWeeks = rule.week_start == ICAL_MONDAY_WEEKDAY || rule.interval <= 1;
    return mondayWeeks && Values(rule.by_month_day).empty() && Values(rule.by_month).empty();
}

bool ReadMonthly(const icalrecurrencetype& rule, QDate due, TRepeatChoice& choice) {
    const std::vector<int> days = Values(rule.by_day);
    const std::vector<int> monthDays = Values(rule.by_month_day);
    // BYDAY and BYMONTHDAY together narrow each other, as in Friday the 13th, while the row offers
    // one or the other.
    if (!Values(rule.by_month).empty() || (!days.empty() && !monthDays.empty()))
        return false;
    // Only the due date's own day passes: for the 15th, "15" does, but "1,15" and "-1" do not.
    if (!monthDays.empty())
        return monthDays == std::vector<int>{due.day()};
    if (days.empty())
        return true;
    if (days.size() != 1 ||
        QtDayOf(icalrecurrencetype_day_day_of_week(short(days.front()))) != due.dayOfWeek())
        return false;
    const int position = icalrecurrencetype_day_position(short(days.front()));
    // The 24th of a 30-day month is both the 4th and the last of its weekday; the rule's own
    // number, 4 or -1, decides which choice is shown.
    if (position == -1 && IsLastOfItsWeekday(due)) {
        choice.monthlyDay = TMonthlyDay::LastWeekday;
        return true;
    }
    // Set even when the number does not match, as the nearest choice. An unnumbered "TH", meaning
    // each Thursday, has position 0 and so never matches; a 5th weekday is refused because
    // MonthlyDaysOf does not offer it.
    choice.monthlyDay = TMonthlyDay::SameWeekday;
    return position == WeekOfMonth(due) && position <= 4;
}

// The due date's day and month, said or left to the start of the series.
bool ReadYearly(const icalrecurrencetype& rule, QDate due) {
    const std::vector<int> months = Values(rule.by_month);
    const std::vector<int> monthDays = Values(rule.by_month_day);
    // A BYMONTHDAY without BYMONTH would fall in each month of the year, not once.
    if (!Values(rule.by_day).empty() || (!monthDays.empty() && months.empty()))
        return false;
    return (months.empty() || months == std::vector<int>{due.month()}) &&
           (monthDays.empty() || monthDays == std::vector<int>{due.day()});
}

bool ReadDays(const icalrecurrencetype& rule, QDate due, TRepeatChoice& choice) {
    // ReadDaily may change the frequency to Weekly while it runs; it has then read the weekdays
    // itself, so no second pass follows.
    switch (choice.frequency) {
    case TRepeatFrequency::Daily:
        return ReadDaily(rule, choice);
    case TRepeatFrequency::Weekly:
        return ReadWeekly(rule, due, choice);
    case TRepeatFrequency::Monthly:
        return ReadMonthly(rule, due, choice);
    case TRepeatFrequency::Yearly:
        return ReadYearly(rule, due);
    case TRepeatFrequency::Never:
        break;
    }
    return false;
}

QString FrequencyText(TRepeatFrequency frequency) {
    switch (frequency) {
    case TRepeatFrequency::Daily:
        return QStringLiteral("DAILY");
    case TRepeatFrequency::Weekly:
        return QStringLiteral("WEEKLY");
    case TRepeatFrequency::Monthly:
        return QStringLiteral("MONTHLY");
    case TRepeatFrequency::Yearly:
        return QStringLiteral("YEARLY");
    case TRepeatFrequency::Never:
        break;
    }
    return {};
}

// The result names at least one day, and always Monday first, so that RuleToStore can compare
// texts: "TH,MO" and "MO,TH" both come out as "MO,TH".
QString WeekdaysText(const TWeekdays& weekdays, QDate due) {
    QStringList codes;
    for (size_t day = 0; day < weekdays.size(); ++day)
        if (weekdays[day])
            codes << QLatin1String(kDayCodes[day]);
    if (codes.isEmpty())
        codes << QLatin1String(kDayCodes[due.dayOfWeek() - 1]);
    return codes.join(QLatin1Char(','));
}

QString MonthlyWeekdayText(TMonthlyDay day, QDate due) {
    // A due date on Thursday the 17th gives "3TH", or "-1TH" for the last weekday.
    const int position = day == TMonthlyDay::LastWeekday ? -1 : WeekOfMonth(due);
    return QString::number(position) + QLatin1String(kDayCodes[due.dayOfWeek() - 1]);
}

} // namespace

TRepeatReading FromRule(const TRecurrence& rule, QDate due) {
    const icalrecurrencetype& r = rule.Rule();
    TRepeatReading reading;
    TRepeatChoice& choice = reading.choice;
    choice.frequency = FrequencyOf(r.freq);
    // Only the shown value is clamped. The exact mark below tests the rule's own interval, so a
    // larger one is not passed off as fully shown.
    choice.interval = std::clamp(int(r.interval), 1, kMaxRepeatInterval);
    const bool endShown = ReadEnd(rule, choice);
    if (!IsDayFrequency(r.freq)) {
        // Every 6 hours would otherwise be shown as every 6 days. The end has been read by now and
        // stays in the choice.
        choice.interval = 1;
        return reading;
    }
    // Called on its own rather than inside the && below, so that the days are filled in even when
    // the end cannot be shown.
    const bool daysShown = ReadDays(r, due, choice);
    reading.exact =
        endShown && daysShown && r.interval <= kMaxRepeatInterval && !HasPartsTheRowLacks(r);
    return reading;
}

TRepeatReading ReadRepeat(const QString& rule, QDate due) {
    // No rule at all is read exactly as the default choice; text that cannot be parsed gets that
    // choice too, but without the exact mark.
    if (rule.trimmed().isEmpty())
        return {{}, true};
    if (const std::optional<TRecurrence> parsed = TRecurrence::Parse(rule))
        return FromRule(*parsed, due);
    return {};
}

// Monthly on the same day and yearly write no day, leaving it to the start of the series. Every 2
// weeks on Monday and Thursday, 5 times, gives "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;COUNT=5".
QString ToRule(const TRepeatChoice& choice, QDate due) {
    if (choice.frequency == TRepeatFrequency::Never)
        return {};
    QStringList parts{QStringLiteral("FREQ=") + FrequencyText(choice.frequency)};
    if (choice.interval > 1)
        parts << QStringLiteral("INTERVAL=%1").arg(choice.interval);
    if (choice.frequency == TRepeatFrequency::Weekly)
        parts << QStringLiteral("BYDAY=") + WeekdaysText(choice.weekdays, due);
    if (choice.frequency == TRepeatFrequency::Monthly && choice.monthlyDay != TMonthlyDay::SameDay)
        parts << QStringLiteral("BYDAY=") + MonthlyWeekdayText(choice.monthlyDay, due);
    if (choice.end == TRepeatEnd::AfterCount)
        parts << QStringLiteral("COUNT=%1").arg(choice.count);
    // A day, as the series runs on days.
    if (choice.end == TRepeatEnd::OnDate && choice.until.isValid())
        parts << QStringLiteral("UNTIL=") + choice.until.toString(QStringLiteral("yyyyMMdd"));
    return parts.join(QLatin1Char(';'));
}

QString RuleToStore(const QString& loaded, const TRepeatChoice& shown, QDate due) {
    const QString rule = ToRule(shown, due);
    const TRepeatReading reading = ReadRepeat(loaded, due);
    // Both sides are compared as ToRule writes them. A loaded "FREQ=DAILY;BYDAY=MO,TH" equals the
    // row's weekly rule on those days and keeps its own wording. A rule not read exactly is
    // replaced, even if the row was left alone.
    if (reading.exact && ToRule(reading.choice, due) == rule)
        return loaded;
    return rule;
}

// NearestMonthlyDay relies on this order. A weekday choice is always present, since a 5th weekday
// is also the last: the 30th offers the same day and the last weekday.
std::vector<TMonthlyDay> MonthlyDaysOf(QDate due) {
    std::vector<TMonthlyDay> days{TMonthlyDay::SameDay};
    if (WeekOfMonth(due) <= 4)
        days.push_back(TMonthlyDay::SameWeekday);
    if (IsLastOfItsWeekday(due))
        days.push_back(TMonthlyDay::LastWeekday);
    return days;
}

// The last entry is the right substitute both ways: the 30th turns SameWeekday into LastWeekday,
// and the 17th turns LastWeekday into SameWeekday.
TMonthlyDay NearestMonthlyDay(TMonthlyDay wanted, QDate due) {
    const std::vector<TMonthlyDay> offered = MonthlyDaysOf(due);
    if (std::find(offered.begin(), offered.end(), wanted) != offered.end())
        return wanted;
    // A weekday in the month stays a weekday: the 5th one is the last.
    return wanted == TMonthlyDay::SameDay ? wanted : offered.back();
}

// Only the weekday name follows the locale. WeekOfMonth gives 1 to 5, which the five ordinals
// cover.
QString MonthlyDayText(TMonthlyDay day, QDate due, const QLocale& locale) {
    static const char* const ordinals[] = {"1st", "2nd", "3rd", "4th", "5th"};
    const QString weekday = locale.dayName(due.dayOfWeek(), QLocale::LongFormat);
    switch (day) {
    case TMonthlyDay::SameDay:
        break;
    case TMonthlyDay::SameWeekday:
        return QStringLiteral("on the %1 %2")
            .arg(QLatin1String(ordinals[WeekOfMonth(due) - 1]), weekday);
    case TMonthlyDay::LastWeekday:
        return QStringLiteral("on the last %1").arg(weekday);
    }
    return QStringLiteral("on day %1").arg(due.day());
}

QString YearlyDayText(QDate due, const QLocale& locale) {
    return QStringLiteral("on ") + locale.toString(due, QStringLiteral("d MMMM"));
}
