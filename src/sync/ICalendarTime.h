#pragma once

#include "sync/ICalendarObject.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <optional>

// DATE and DATE-TIME values of calendar properties (DUE, DTSTART, TRIGGER,
// COMPLETED, ACKNOWLEDGED), and the zones they name.
namespace ICalendarTime {

// A value as written: a day (DATE), or a day and a time of day, in UTC, in a
// named zone or floating (the same wall-clock time wherever one is).
struct TWhen {
    QDate date;
    QTime time;                    // invalid for a DATE
    std::optional<QTimeZone> zone; // none: floating, or a DATE

    bool IsDate() const { return !time.isValid(); }
    // The moment: a floating time, or the start of a DATE, in the system's
    // zone at the time of the call (so a changed TZ counts).
    QDateTime Moment() const;
    // The day on which this falls here: a DATE or a floating time is its own
    // day; a moment falls on a day of the system's zone.
    QDate LocalDay() const;
};

// Reads a property whose value is a DATE (VALUE=DATE, or eight digits) or a
// DATE-TIME. A TZID is resolved as ResolveZone does; one that cannot be
// resolved reads as floating. Nothing for any other value (a duration).
std::optional<TWhen> Read(const TICalendarProperty& property, const TICalendarComponent& calendar);
// The moment of a DATE-TIME property; nothing for a DATE or another value.
std::optional<QDateTime> ReadMoment(const TICalendarProperty* property,
                                    const TICalendarComponent& calendar);

// The zone a TZID names: an IANA name, a Windows name, the X-LIC-LOCATION of
// the object's VTIMEZONE of that TZID, or an IANA name at the end of a TZID
// such as "/mozilla.org/20050126_1/Europe/Berlin". Invalid when none fits.
QTimeZone ResolveZone(const QString& tzid, const TICalendarComponent& calendar);

QByteArray FormatDate(QDate date);
// A date and time of day without zone: 20240101T090000.
QByteArray FormatDateTime(QDate date, QTime time);
// A moment as written in UTC: 20240101T090000Z, seconds cut off below.
QByteArray FormatUtc(const QDateTime& moment);

} // namespace ICalendarTime
