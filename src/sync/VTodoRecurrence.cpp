#include "sync/VTodoRecurrence.h"

#include "data/Recurrence.h"
#include "sync/ICalendarTime.h"
#include "sync/VTodoMapping.h"

#include <set>

namespace VTodoRecurrence {

namespace {

using ICalendarTime::TWhen;

const std::vector<TICalendarParameter> kDateValue = {{"VALUE", {QStringLiteral("DATE")}}};

std::optional<TWhen> ReadWhen(const TICalendarProperty* property,
                              const TICalendarComponent& calendar) {
    return property ? ICalendarTime::Read(*property, calendar) : std::nullopt;
}

// Where a VTODO's occurrence starts: DTSTART, or DUE for one without.
std::optional<TWhen> StartOf(const TICalendarComponent& todo, const TICalendarComponent& calendar) {
    const TICalendarProperty* start = todo.FindProperty("DTSTART");
    return ReadWhen(start ? start : todo.FindProperty("DUE"), calendar);
}

// A series names its occurrences by days of its start's wall clock: the
// day of a DATE, of a floating time, or in the zone of a timed start. The
// task file counts days here.
class TSeriesClock final {
public:
    explicit TSeriesClock(TWhen start) : start_(std::move(start)) {}

    // The series' day on which `when` (a RECURRENCE-ID, an EXDATE) falls.
    QDate DayOf(const TWhen& when) const {
        if (when.IsDate() || !when.zone)
            return when.date;
        if (start_.zone)
            return when.Moment().toTimeZone(*start_.zone).date();
        return when.LocalDay();
    }

    // The occurrence on the series' day `day`, at the start's time.
    TWhen Occurrence(QDate day) const {
        TWhen when = start_;
        when.date = day;
        return when;
    }

    // The day here of the occurrence on the series' day `day`.
    QDate LocalDay(QDate day) const { return Occurrence(day).LocalDay(); }

    // The series' day whose occurrence falls on `local` here.
    QDate SeriesDay(QDate local) const { return local.addDays(LocalDay(local).daysTo(local)); }

private:
    TWhen start_;
};

QString UidOf(const TICalendarComponent& todo) {
    const TICalendarProperty* uid = todo.FindProperty("UID");
    return uid ? uid->Text().trimmed() : QString();
}

// The single occurrences of the master's series: the other VTODOs of its
// UID with a RECURRENCE-ID.
template <class Calendar> auto OverridesOf(Calendar& calendar, const TICalendarComponent& master) {
    auto overrides = calendar.Components("VTODO");
    const QString uid = UidOf(master);
    std::erase_if(overrides, [&](const TICalendarComponent* todo) {
        return todo == &master || !todo->FindProperty("RECURRENCE-ID") || UidOf(*todo) != uid;
    });
    return overrides;
}

std::optional<QDate> OverriddenDay(const TICalendarComponent& override,
                                   const TICalendarComponent& calendar, const TSeriesClock& clock) {
    const std::optional<TWhen> id = ReadWhen(override.FindProperty("RECURRENCE-ID"), calendar);
    return id ? std::optional(clock.DayOf(*id)) : std::nullopt;
}

bool IsThisAndFuture(const TICalendarComponent& override) {
    const TICalendarProperty* id = override.FindProperty("RECURRENCE-ID");
    return id && id->Parameter("RANGE").value_or(QString()).compare(QLatin1String("THISANDFUTURE"),
                                                                    Qt::CaseInsensitive) == 0;
}

// The days no occurrence is pending on: those EXDATE leaves out and those
// a single occurrence has ticked off.
std::set<QDate> DaysPassedOver(const TICalendarComponent& calendar,
                               const TICalendarComponent& master, const TSeriesClock& clock) {
    std::set<QDate> days;
    for (const TICalendarProperty* exdate : master.Properties("EXDATE")) {
        for (const QByteArray& value : exdate->Value().split(',')) {
            const TICalendarProperty one("EXDATE", value.trimmed(), exdate->Parameters());
            if (const std::optional<TWhen> when = ICalendarTime::Read(one, calendar))
                days.insert(clock.DayOf(*when));
        }
    }
    for (const TICalendarComponent* override : OverridesOf(calendar, master)) {
        const std::optional<QDate> day = OverriddenDay(*override, calendar, clock);
        if (day && VTodoMapping::IsFinished(*override))
            days.insert(*day);
    }
    return days;
}

// The first occurrence from `start` on no day of `passedOver`; none when the
// rule ends first.
std::optional<TRecurrence::TNext> FirstPending(const TRecurrence& rule, QDate start,
                                               const std::set<QDate>& passedOver) {
    return rule.FirstWhere(start, [&passedOver](QDate day) { return !passedOver.contains(day); });
}

// How many occurrences from `start` lie before `day`.
int OccurrencesBefore(const TRecurrence& rule, QDate start, QDate day) {
    const std::optional<TRecurrence::TNext> next = rule.NextAfter(start, day.addDays(-1));
    return next ? next->passed : rule.Count().value_or(0);
}

// A series as it runs from a day on: the rule with what is left of its
// COUNT, and the days passed over.
struct TSeries {
    TRecurrence rule;
    QDate start;
    std::set<QDate> passedOver;
};

std::optional<TRecurrence> ParseWithCountUsed(const TRecurrence& rule, int used) {
    const std::optional<QString> left = rule.WithCountUsed(used);
    return left ? TRecurrence::Parse(*left) : std::nullopt;
}

// A single occurrence with RANGE=THISANDFUTURE (as python3-caldav ticks off
// occurrences) takes the series over from its day: it is the occurrence at
// its own start, and the rule (its own, or the master's with the
// occurrences before it used up) runs on from there.
std::optional<TSeries> TakenOverAt(const TICalendarComponent& calendar,
                                   const TICalendarComponent& override, const TSeriesClock& clock,
                                   TSeries series) {
    const std::optional<QDate> from = OverriddenDay(override, calendar, clock);
    if (!from)
        return series;
    const std::optional<TWhen> start = StartOf(override, calendar);
    const QDate day = start ? clock.DayOf(*start) : *from;
    const TICalendarProperty* ownRule = override.FindProperty("RRULE");
    std::optional<TRecurrence> rule =
        ownRule
            ? TRecurrence::Parse(QString::fromUtf8(ownRule->Value()))
            : ParseWithCountUsed(series.rule, OccurrencesBefore(series.rule, series.start, *from));
    if (!rule)
        return std::nullopt; // its COUNT was used up before
    series.rule = std::move(*rule);
    series.start = day;
    series.passedOver.erase(day);
    if (VTodoMapping::IsFinished(override))
        series.passedOver.insert(day);
    return series;
}

const TICalendarComponent* LatestThisAndFuture(const TICalendarComponent& calendar,
                                               const TICalendarComponent& master,
                                               const TSeriesClock& clock) {
    const TICalendarComponent* latest = nullptr;
    QDate latestDay;
    for (const TICalendarComponent* override : OverridesOf(calendar, master)) {
        const std::optional<QDate> day = OverriddenDay(*override, calendar, clock);
        if (IsThisAndFuture(*override) && day && (!latest || *day > latestDay)) {
            latest = override;
            latestDay = *day;
        }
    }
    return latest;
}

} // namespace

bool HasRule(const TICalendarComponent& todo) {
    const TICalendarProperty* rule = todo.FindProperty("RRULE");
    return rule && !rule->Value().trimmed().isEmpty();
}

void Read(const TICalendarObject& object, TTaskValues& values) {
    const TICalendarComponent& master = *object.Task();
    if (!HasRule(master))
        return;
    values.repeat = QString::fromUtf8(master.FindProperty("RRULE")->Value().trimmed());
    const TICalendarComponent& calendar = object.Calendar();
    const std::optional<TWhen> start = StartOf(master, calendar);
    std::optional<TRecurrence> rule = TRecurrence::Parse(values.repeat);
    if (values.finished || !start || !rule)
        return; // a rule that runs from nowhere is kept as text
    const TSeriesClock clock(*start);
    std::optional<TSeries> series =
        TSeries{std::move(*rule), start->date, DaysPassedOver(calendar, master, clock)};
    if (const TICalendarComponent* takeOver = LatestThisAndFuture(calendar, master, clock))
        series = TakenOverAt(calendar, *takeOver, clock, std::move(*series));
    const std::optional<TRecurrence::TNext> pending =
        series ? FirstPending(series->rule, series->start, series->passedOver) : std::nullopt;
    if (!pending) {
        values.finished = true;
        return;
    }
    values.due = clock.LocalDay(pending->day);
    values.repeat = series->rule.WithCountUsed(pending->passed).value_or(series->rule.Text());
}

namespace {

// A timed DUE on `due` in the form of `model`, a timed DUE or DTSTART: its
// TZID, UTC or floating form and its time of day, or, where that time falls
// on another day here, noon of the due day here.
TICalendarProperty TimedDueLike(const TICalendarProperty& model, TWhen when, QDate due) {
    when.date = due;
    if (when.LocalDay() != due && when.zone) {
        const QDateTime there =
            QDateTime(due, QTime(12, 0), QTimeZone::systemTimeZone()).toTimeZone(*when.zone);
        when.date = there.date();
        when.time = there.time();
    }
    std::vector<TICalendarParameter> parameters;
    if (const std::optional<QString> tzid = model.Parameter("TZID"))
        parameters.push_back({"TZID", {*tzid}});
    const QByteArray utc = model.Value().trimmed().endsWith('Z') ? "Z" : "";
    return TICalendarProperty("DUE", ICalendarTime::FormatDateTime(when.date, when.time) + utc,
                              std::move(parameters));
}

// A timed start as its property, in the form the old start was written.
TICalendarProperty TimedStart(const TICalendarProperty& old, const TWhen& when) {
    const QByteArray utc = old.Value().trimmed().endsWith('Z') ? "Z" : "";
    return TICalendarProperty("DTSTART", ICalendarTime::FormatDateTime(when.date, when.time) + utc,
                              old.Parameters());
}

// The occurrences of a series on a time of day are named in that type
// (RECURRENCE-ID, EXDATE, UNTIL): its start keeps its time and zone, and its
// due its own time on the same day here, never before the start.
void WriteTimedStartAndDue(TICalendarComponent& todo, const TICalendarComponent& calendar,
                           const TSeriesClock& clock, QDate day) {
    const TWhen start = clock.Occurrence(day);
    const TICalendarProperty startProperty = TimedStart(*todo.FindProperty("DTSTART"), start);
    const TICalendarProperty* oldDue = todo.FindProperty("DUE");
    const std::optional<TWhen> oldWhen = ReadWhen(oldDue, calendar);
    TICalendarProperty due = oldWhen && !oldWhen->IsDate()
                                 ? TimedDueLike(*oldDue, *oldWhen, start.LocalDay())
                                 : TimedDueLike(startProperty, start, start.LocalDay());
    if (ICalendarTime::Read(due, calendar)->Moment() < start.Moment())
        due = TICalendarProperty("DUE", startProperty.Value(), startProperty.Parameters());
    todo.SetProperty(startProperty);
    todo.SetProperty(due);
}

// The single occurrences before the new start are done, or passed over,
// and lie outside the series now. A pending one that took the series over
// (RANGE=THISANDFUTURE) said where the series stood: the new start says it
// now.
void RemoveOverridesBefore(TICalendarComponent& calendar, const TICalendarComponent& master,
                           const TSeriesClock& clock, QDate day) {
    std::vector<const TICalendarComponent*> leaving;
    for (const TICalendarComponent* override : OverridesOf(calendar, master)) {
        const std::optional<QDate> overridden = OverriddenDay(*override, calendar, clock);
        if ((overridden && *overridden < day) ||
            (IsThisAndFuture(*override) && !VTodoMapping::IsFinished(*override)))
            leaving.push_back(override);
    }
    calendar.RemoveComponents(leaving);
}

} // namespace

void WriteSeries(TICalendarComponent& calendar, TICalendarComponent& todo, const QString& rule,
                 const std::optional<QDate>& due, const QDateTime& now) {
    const std::optional<TWhen> oldStart = ReadWhen(todo.FindProperty("DTSTART"), calendar);
    // Only a series that already ran on a time of day keeps it: a task that
    // starts to repeat here repeats on days.
    const bool timed = oldStart && !oldStart->IsDate() && HasRule(todo);
    const QDate here = due.value_or(oldStart ? oldStart->LocalDay()
                                             : now.toTimeZone(QTimeZone::systemTimeZone()).date());
    const TSeriesClock clock(timed ? *oldStart : TWhen{here, QTime(), std::nullopt});
    QDate day = clock.SeriesDay(here);
    QString written = rule.trimmed();
    if (const std::optional<TRecurrence> recurrence = TRecurrence::Parse(written)) {
        const std::optional<TRecurrence::TNext> first =
            FirstPending(*recurrence, day, DaysPassedOver(calendar, todo, clock));
        if (first) {
            day = first->day;
            written = recurrence->WithCountUsed(first->passed).value_or(written);
        }
    }
    todo.RemoveProperties("DURATION"); // DUE and DURATION exclude each other
    if (timed) {
        WriteTimedStartAndDue(todo, calendar, clock, day);
    } else {
        todo.SetProperty(TICalendarProperty("DTSTART", ICalendarTime::FormatDate(day), kDateValue));
        todo.SetProperty(TICalendarProperty("DUE", ICalendarTime::FormatDate(day), kDateValue));
    }
    todo.SetProperty(TICalendarProperty("RRULE", written.toUtf8()));
    RemoveOverridesBefore(calendar, todo, clock, day);
}

void StopRepeating(TICalendarComponent& calendar, TICalendarComponent& todo) {
    for (const TICalendarComponent* override : OverridesOf(calendar, todo))
        calendar.RemoveComponent(override);
    // EXDATE means nothing without a rule, and RDATE would go on giving
    // occurrences.
    for (const char* name : {"RRULE", "RDATE", "EXDATE"})
        todo.RemoveProperties(name);
}

bool WriteTimedDue(TICalendarComponent& todo, const TICalendarComponent& calendar, QDate due) {
    const TICalendarProperty* start = todo.FindProperty("DTSTART");
    const std::optional<TWhen> startWhen = ReadWhen(start, calendar);
    if (!startWhen || startWhen->IsDate())
        return false;
    const TICalendarProperty* oldDue = todo.FindProperty("DUE");
    const std::optional<TWhen> oldWhen = ReadWhen(oldDue, calendar);
    const TICalendarProperty dueProperty = oldWhen && !oldWhen->IsDate()
                                               ? TimedDueLike(*oldDue, *oldWhen, due)
                                               : TimedDueLike(*start, *startWhen, due);
    if (startWhen->Moment() > ICalendarTime::Read(dueProperty, calendar)->Moment())
        todo.ReplaceProperty(
            start, TICalendarProperty("DTSTART", dueProperty.Value(), dueProperty.Parameters()));
    todo.SetProperty(dueProperty);
    return true;
}

} // namespace VTodoRecurrence
