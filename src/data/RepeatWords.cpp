/*
 * Turns a parsed recurrence rule into an English phrase, with day and month names taken from the
 * given locale. RepeatSentence parses rule text and passes the result to RepeatWords, which joins
 * four pieces in a fixed order: the period, the days picked, a bracketed list of parts kept in
 * rule form, and the end. The last three bring their own leading blank or comma and are empty when
 * they have nothing to add, so they are joined without separators.
 */
#include "data/RepeatWords.h"

#include "data/RuleParts.h"

#include <QStringList>

namespace {

using RuleParts::QtDayOf;
using RuleParts::Values;

// "Monday", "Monday and Thursday", "Monday, Wednesday and Friday".
QString Listed(const QStringList& items) {
    // QStringList::value gives an empty string past the end, so an empty list yields no text and a
    // single item comes back unchanged.
    if (items.size() < 2)
        return items.value(0);
    // Commas go between all items but the last: three items give "a, b and c", while two give "a
    // and b", as joining a single item adds no comma.
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) +
           QStringLiteral(" and ") + items.last();
}

// "1st", "2nd", "23rd", "last", "2nd last".
QString Ordinal(int position) {
    // Must come before the negative case below, which would otherwise turn -1 into "1st last".
    if (position == -1)
        return QStringLiteral("last");
    // Counts from the end: -2 becomes Ordinal(2) plus " last", that is "2nd last".
    if (position < 0)
        return Ordinal(-position) + QStringLiteral(" last");
    const int lastTwo = position % 100;
    const int last = position % 10;
    const char* suffix = "th";
    // Numbers ending in 11, 12 or 13 keep "th" whatever their last digit: 12 gives "12th", but 22
    // has lastTwo 22 and last 2 and gives "22nd".
    if (lastTwo < 11 || lastTwo > 13)
        suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
    return QString::number(position) + QLatin1String(suffix);
}

// A day of the week by its name in `locale`.
QString DayName(icalrecurrencetype_weekday day, const QLocale& locale) {
    return locale.dayName(QtDayOf(day), QLocale::LongFormat);
}

bool IsEveryWeekday(const std::vector<int>& days) {
    if (days.size() != 5)
        return false;
    for (int day : days) {
        // libical packs the weekday and its position in the month or year into one number, so both
        // have to be unpacked before they can be tested.
        const icalrecurrencetype_weekday weekday = icalrecurrencetype_day_day_of_week(short(day));
        // A non-zero position such as "2nd Tuesday" names one particular day and not each Tuesday,
        // so it rules the short wording out just as a weekend day does.
        if (icalrecurrencetype_day_position(short(day)) != 0 || weekday == ICAL_SUNDAY_WEEKDAY ||
            weekday == ICAL_SATURDAY_WEEKDAY)
            return false;
    }
    return true;
}

// "Monday and Friday", "the last Friday", "the 2nd Tuesday", "weekday".
QString Days(const std::vector<int>& days, const QLocale& locale) {
    // The singular fits after an ordinal: Which builds "on the last weekday" from Monday to Friday
    // with set position -1.
    if (IsEveryWeekday(days))
        return QStringLiteral("weekday");
    QStringList names;
    for (int day : days) {
        const int position = icalrecurrencetype_day_position(short(day));
        const QString name = DayName(icalrecurrencetype_day_day_of_week(short(day)), locale);
        // No article is added here, since only Which knows whether "on" or "on the" comes before
        // the names.
        names << (position == 0 ? name : Ordinal(position) + QLatin1Char(' ') + name);
    }
    return Listed(names);
}

QString MonthDays(const std::vector<int>& days) {
    QStringList names;
    // -1 needs its noun, because "on the last" would say nothing by itself; other values, negative
    // ones included, go through Ordinal.
    for (int day : days)
        names << (day == -1 ? QStringLiteral("last day") : Ordinal(day));
    return Listed(names);
}

QString Months(const std::vector<int>& months, const QLocale& locale) {
    QStringList names;
    // A by_month value can carry libical's leap-month flag; the call strips it and leaves the
    // plain month number that monthName takes.
    for (int month : months)
        names << locale.monthName(icalrecurrencetype_month_month(short(month)),
                                  QLocale::LongFormat);
    return Listed(names);
}

QString Every(int interval, const char* one, const char* many) {
    // An interval of 1 or less drops the number: 1 gives "every week", 2 gives "every 2 weeks".
    return interval <= 1 ? QStringLiteral("every %1").arg(QLatin1String(one))
                         : QStringLiteral("every %1 %2").arg(interval).arg(QLatin1String(many));
}

QString Period(const icalrecurrencetype& rule) {
    const int n = rule.interval;
    // There is no default label, so a compiler that checks enum switches can point out a frequency
    // that has no words yet.
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return Every(n, "second", "seconds");
    case ICAL_MINUTELY_RECURRENCE:
        return Every(n, "minute", "minutes");
    case ICAL_HOURLY_RECURRENCE:
        return Every(n, "hour", "hours");
    case ICAL_DAILY_RECURRENCE:
        return Every(n, "day", "days");
    case ICAL_WEEKLY_RECURRENCE:
        return Every(n, "week", "weeks");
    case ICAL_MONTHLY_RECURRENCE:
        return Every(n, "month", "months");
    case ICAL_YEARLY_RECURRENCE:
        return Every(n, "year", "years");
    case ICAL_NO_RECURRENCE:
        break;
    }
    return {};
}

// The days the rule picks: "on Monday", "on the 31st", "on 29 February",
// "on the last weekday", "in March".
QString Which(const icalrecurrencetype& rule, const QLocale& locale) {
    const std::vector<int> days = Values(rule.by_day);
    const std::vector<int> monthDays = Values(rule.by_month_day);
    const std::vector<int> months = Values(rule.by_month);
    const std::vector<int> positions = Values(rule.by_set_pos);
    QString words;
    // Set positions are worded only together with weekdays, which give them a noun. Without
    // weekdays they fall through to the other branches, and Unsaid writes them out.
    if (!positions.empty() && !days.empty()) {
        QStringList ordinals;
        for (int position : positions)
            ordinals << Ordinal(position);
        words = QStringLiteral(" on the %1 %2").arg(Listed(ordinals), Days(days, locale));
    } else if (!days.empty()) {
        // The first entry decides the article for the whole list: "on the last Friday", but "on
        // Monday and Thursday".
        const bool positioned = icalrecurrencetype_day_position(short(days.front())) != 0;
        words =
            (positioned ? QStringLiteral(" on the ") : QStringLiteral(" on ")) + Days(days, locale);
    } else if (!monthDays.empty() && months.size() == 1 && monthDays.size() == 1 &&
               monthDays.front() > 0) {
        // Returns at once because the month is already in the text; going on would add " of
        // February" to " on 29 February". A negative day takes the next branch instead and gives "
        // on the last day of February".
        return QStringLiteral(" on %1 %2").arg(monthDays.front()).arg(Months(months, locale));
    } else if (!monthDays.empty()) {
        words = QStringLiteral(" on the ") + MonthDays(monthDays);
    }
    // "in" is for a month with no day before it (" in March"), "of" for one that follows a day ("
    // on the last Friday of March").
    if (!months.empty())
        words +=
            (days.empty() && monthDays.empty() ? QStringLiteral(" in ") : QStringLiteral(" of ")) +
            Months(months, locale);
    return words;
}

// The parts that the words above leave out, as the rule writes them.
QString Unsaid(const icalrecurrencetype& rule) {
    QStringList parts;
    // Adds one NAME=values entry and skips empty lists, so hours 9 and 17 alone end up as "
    // (BYHOUR=9,17)".
    const auto note = [&parts](const char* name, const std::vector<int>& values) {
        if (values.empty())
            return;
        QStringList numbers;
        for (int value : values)
            numbers << QString::number(value);
        parts << QStringLiteral("%1=%2").arg(QLatin1String(name), numbers.join(QLatin1Char(',')));
    };
    note("BYYEARDAY", Values(rule.by_year_day));
    note("BYWEEKNO", Values(rule.by_week_no));
    note("BYHOUR", Values(rule.by_hour));
    note("BYMINUTE", Values(rule.by_minute));
    note("BYSECOND", Values(rule.by_second));
    // Mirrors the first branch of Which: set positions that come with weekdays are already in
    // words there, and noting them here would say them twice.
    if (!Values(rule.by_set_pos).empty() && Values(rule.by_day).empty())
        note("BYSETPOS", Values(rule.by_set_pos));
    return parts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(parts.join(QLatin1Char(';')));
}

QString End(const TRecurrence& rule, const QLocale& locale) {
    // The count is asked for first, so it decides the wording whenever the rule reports one.
    if (const std::optional<int> count = rule.Count())
        return *count == 1 ? QStringLiteral(", once more")
                           : QStringLiteral(", %1 times").arg(*count);
    // The order of day, month and year is fixed by the pattern; only the month name follows the
    // locale.
    if (const std::optional<QDate> until = rule.Until())
        return QStringLiteral(", until %1")
            .arg(locale.toString(*until, QStringLiteral("d MMMM yyyy")));
    return {};
}

} // namespace

QString RepeatWords(const TRecurrence& rule, const QLocale& locale) {
    const icalrecurrencetype& r = rule.Rule();
    // Weekly on Monday to Friday reads as "every weekday" instead of "every week on weekday". An
    // interval of 2 or a set position changes which days are meant, so either one takes the
    // general wording below.
    if (r.freq == ICAL_WEEKLY_RECURRENCE && r.interval <= 1 && IsEveryWeekday(Values(r.by_day)) &&
        Values(r.by_set_pos).empty())
        return QStringLiteral("every weekday") + Unsaid(r) + End(rule, locale);
    // For a monthly rule on the last Friday with a count of 5 the pieces are "every month", " on
    // the last Friday", nothing, and ", 5 times".
    return Period(r) + Which(r, locale) + Unsaid(r) + End(rule, locale);
}

QString RepeatSentence(const QString& rule, const QLocale& locale) {
    const std::optional<TRecurrence> parsed = TRecurrence::Parse(rule);
    // Text that does not parse is quoted as it stands, so the user still sees what the task holds.
    if (!parsed)
        return QStringLiteral("repeats by a rule Tasklume cannot read: %1").arg(rule);
    return QStringLiteral("repeats ") + RepeatWords(*parsed, locale);
}
