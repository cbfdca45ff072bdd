#pragma once

#include "data/Recurrence.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <array>
#include <vector>

// The task editor's "Repeat" row as values: the shapes of a repeat rule
// that the row offers, and the rule text each stands for. The series runs
// from the due date, so a monthly or yearly repeat falls on the due date's
// day: the row writes no day of its own for them, and the due date decides.

enum class TRepeatFrequency { Never, Daily, Weekly, Monthly, Yearly };

// The day a monthly repeat falls on, from the due date: the same day of
// the month ("on day 17"), the same weekday in the same week of the month
// ("on the 3rd Thursday"), or the month's last such weekday ("on the last
// Thursday").
enum class TMonthlyDay { SameDay, SameWeekday, LastWeekday };

enum class TRepeatEnd { Never, OnDate, AfterCount };

// The days of a weekly repeat, Monday first, as Qt::DayOfWeek counts them
// from 1.
using TWeekdays = std::array<bool, 7>;

inline constexpr int kMaxRepeatInterval = 999;
inline constexpr int kMaxRepeatCount = 999;

struct TRepeatChoice {
    TRepeatFrequency frequency = TRepeatFrequency::Never;
    int interval = 1;
    TWeekdays weekdays = {}; // weekly; none ticked means the due date's weekday
    TMonthlyDay monthlyDay = TMonthlyDay::SameDay;
    TRepeatEnd end = TRepeatEnd::Never;
    QDate until = {};
    int count = 1;

    friend bool operator==(const TRepeatChoice&, const TRepeatChoice&) = default;
};

struct TRepeatReading {
    TRepeatChoice choice = {};
    // The row shows the rule as it is. Otherwise the rule has parts the row
    // does not offer (another program's BYSETPOS, an hourly repeat) or
    // cannot be read at all, and `choice` keeps what the row can take over
    // from it (frequency, interval, end) for a user who replaces it.
    bool exact = false;
};

// How the row shows `rule` (empty: never) for a task due on `due`.
TRepeatReading ReadRepeat(const QString& rule, QDate due);
TRepeatReading FromRule(const TRecurrence& rule, QDate due);

// The rule text of a choice for a task due on `due`, in the order
// FREQ, INTERVAL, BYDAY, COUNT or UNTIL ("FREQ=WEEKLY;BYDAY=MO,TH;COUNT=5");
// empty for Never.
QString ToRule(const TRepeatChoice& choice, QDate due);

// The rule to store for what the row shows: `loaded`, byte for byte, while
// it still means the same for a task due on `due`; else the row's own text.
QString RuleToStore(const QString& loaded, const TRepeatChoice& shown, QDate due);

// The monthly days that `due` offers, in the row's order: always the same
// day; the same weekday up to the 4th of its kind; the last one when no
// such weekday follows in the month.
std::vector<TMonthlyDay> MonthlyDaysOf(QDate due);
// `wanted` when `due` offers it, else the nearest one it does.
TMonthlyDay NearestMonthlyDay(TMonthlyDay wanted, QDate due);
// "on day 17", "on the 3rd Thursday", "on the last Thursday".
QString MonthlyDayText(TMonthlyDay day, QDate due, const QLocale& locale);
// "on 17 December".
QString YearlyDayText(QDate due, const QLocale& locale);
