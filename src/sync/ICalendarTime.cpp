#include "sync/ICalendarTime.h"

#include <QStringList>
#include <algorithm>

namespace ICalendarTime {

namespace {

bool AllDigits(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<QDate> ParseDate(QByteArrayView digits) {
    if (digits.size() != 8 || !AllDigits(digits))
        return std::nullopt;
    // Read digit by digit: a series of thousands of single occurrences reads
    // a day for each, and Qt's format parser costs microseconds apiece.
    const QDate date(digits.sliced(0, 4).toInt(), digits.sliced(4, 2).toInt(),
                     digits.sliced(6, 2).toInt());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> ParseTime(QByteArrayView digits) {
    if (digits.size() != 6 || !AllDigits(digits))
        return std::nullopt;
    const int hours = digits.sliced(0, 2).toInt();
    const int minutes = digits.sliced(2, 2).toInt();
    // A leap second (60) is read as the last second of the minute.
    const int seconds = std::min(digits.sliced(4, 2).toInt(), 59);
    const QTime time(hours, minutes, seconds);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

std::optional<TWhen> ParseDateTime(QByteArrayView value) {
    const bool utc = value.endsWith('Z');
    if (utc)
        value.chop(1);
    if (value.size() != 15 || value[8] != 'T')
        return std::nullopt;
    const std::optional<QDate> date = ParseDate(value.first(8));
    const std::optional<QTime> time = ParseTime(value.sliced(9));
    if (!date || !time)
        return std::nullopt;
    TWhen when{*date, *time, std::nullopt};
    if (utc)
        when.zone = QTimeZone::utc();
    return when;
}

QTimeZone ZoneByName(const QString& name) {
    const QByteArray id = name.trimmed().toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return {};
    return QTimeZone(id);
}

QTimeZone ZoneByWindowsName(const QString& name) {
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name.trimmed().toUtf8());
    return iana.isEmpty() ? QTimeZone() : QTimeZone(iana);
}

QTimeZone ZoneOfVTimezone(const QString& tzid, const TICalendarComponent& calendar) {
    for (const TICalendarComponent* definition : calendar.Components("VTIMEZONE")) {
        const TICalendarProperty* id = definition->FindProperty("TZID");
        const TICalendarProperty* location = definition->FindProperty("X-LIC-LOCATION");
        if (id && location && id->Text() == tzid)
            return ZoneByName(location->Text());
    }
    return {};
}

QTimeZone ZoneAtEndOfName(const QString& tzid) {
    const QStringList parts = tzid.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QTimeZone zone = ZoneByName(parts.sliced(first).join(QLatin1Char('/')));
        if (zone.isValid())
            return zone;
    }
    return {};
}

} // namespace

QDateTime TWhen::Moment() const {
    const QTime timeOfDay = IsDate() ? QTime(0, 0) : time;
    return QDateTime(date, timeOfDay, zone.value_or(QTimeZone::systemTimeZone()));
}

QDate TWhen::LocalDay() const {
    if (IsDate() || !zone)
        return date;
    return Moment().toTimeZone(QTimeZone::systemTimeZone()).date();
}

std::optional<TWhen> Read(const TICalendarProperty& property, const TICalendarComponent& calendar) {
    const QByteArray value = property.Value().trimmed();
    const QString type = property.Parameter("VALUE").value_or(QString()).toUpper();
    if (type == QLatin1String("DATE") || (type.isEmpty() && value.size() == 8)) {
        const std::optional<QDate> date = ParseDate(value);
        return date ? std::optional(TWhen{*date, QTime(), std::nullopt}) : std::nullopt;
    }
    if (!type.isEmpty() && type != QLatin1String("DATE-TIME"))
        return std::nullopt;
    std::optional<TWhen> when = ParseDateTime(value);
    const std::optional<QString> tzid = property.Parameter("TZID");
    if (when && !when->zone && tzid) {
        const QTimeZone zone = ResolveZone(*tzid, calendar);
        if (zone.isValid())
            when->zone = zone;
    }
    return when;
}

std::optional<QDateTime> ReadMoment(const TICalendarProperty* property,
                                    const TICalendarComponent& calendar) {
    if (!property)
        return std::nullopt;
    const std::optional<TWhen> when = Read(*property, calendar);
    if (!when || when->IsDate())
        return std::nullopt;
    return when->Moment().toUTC();
}

QTimeZone ResolveZone(const QString& tzid, const TICalendarComponent& calendar) {
    QTimeZone zone = ZoneByName(tzid);
    if (!zone.isValid())
        zone = ZoneByWindowsName(tzid);
    if (!zone.isValid())
        zone = ZoneOfVTimezone(tzid, calendar);
    if (!zone.isValid())
        zone = ZoneAtEndOfName(tzid);
    return zone;
}

QByteArray FormatDate(QDate date) {
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QByteArray FormatDateTime(QDate date, QTime time) {
    return FormatDate(date) + time.toString(QStringLiteral("'T'HHmmss")).toLatin1();
}

QByteArray FormatUtc(const QDateTime& moment) {
    const QDateTime utc = moment.toUTC();
    return FormatDateTime(utc.date(), utc.time()) + 'Z';
}

} // namespace ICalendarTime
