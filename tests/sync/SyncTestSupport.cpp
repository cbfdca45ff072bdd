#include "SyncTestSupport.h"

#include <QStringList>
#include <ctime>
#include <gtest/gtest.h>

QByteArray Crlf(std::initializer_list<const char*> lines) {
    QByteArray text;
    for (const char* line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

QDateTime Utc(const char* iso) {
    QDateTime moment = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    EXPECT_TRUE(moment.isValid()) << iso;
    return moment.toUTC();
}

TICalendarObject ParseObject(const QByteArray& text) {
    return TICalendarObject::Parse(text, QStringLiteral("test.ics"));
}

TICalendarObject TaskObject(const std::vector<const char*>& todoLines) {
    QByteArray text = Crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//EN",
                            "BEGIN:VTODO", "UID:test-task", "DTSTAMP:20240101T000000Z"});
    for (const char* line : todoLines) {
        if (*line)
            text += QByteArray(line) + "\r\n";
    }
    text += Crlf({"END:VTODO", "END:VCALENDAR"});
    return ParseObject(text);
}

QByteArray WithoutStamps(const QByteArray& text) {
    QByteArrayList kept;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("DTSTAMP:") && !line.startsWith("LAST-MODIFIED:"))
            kept << line;
    }
    return kept.join('\n');
}

QByteArray ForeignObjectText() {
    return Crlf({
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Example Corp//Other Client 3.1//EN",
        "CALSCALE:GREGORIAN",
        "BEGIN:VTIMEZONE",
        "TZID:Europe/Berlin",
        "X-LIC-LOCATION:Europe/Berlin",
        "BEGIN:DAYLIGHT",
        "TZOFFSETFROM:+0100",
        "TZOFFSETTO:+0200",
        "TZNAME:CEST",
        "DTSTART:19700329T020000",
        "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
        "END:DAYLIGHT",
        "BEGIN:STANDARD",
        "TZOFFSETFROM:+0200",
        "TZOFFSETTO:+0100",
        "TZNAME:CET",
        "DTSTART:19701025T030000",
        "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
        "END:STANDARD",
        "END:VTIMEZONE",
        "BEGIN:VTODO",
        "UID:4f1c9a2e-other-client",
        "RECURRENCE-ID;TZID=Europe/Berlin:20240317T180000",
        "SUMMARY:Water the plants (moved)",
        "DUE;TZID=Europe/Berlin:20240318T180000",
        "END:VTODO",
        "BEGIN:VTODO",
        "UID:4f1c9a2e-other-client",
        "DTSTAMP:20240301T080000Z",
        "CREATED:20240301T080000Z",
        "LAST-MODIFIED:20240301T080000Z",
        "SUMMARY:Water the plants",
        "DESCRIPTION:Balcony first\\, then the kitchen.\\nUse the green",
        "  can.",
        "PRIORITY:3",
        "CATEGORIES:Home,Garden",
        "DTSTART;TZID=Europe/Berlin:20240310T090000",
        "DUE;TZID=Europe/Berlin:20240310T180000",
        "RRULE:FREQ=WEEKLY;BYDAY=SU",
        "RELATED-TO;RELTYPE=PARENT:8a7d-parent-task",
        "X-OTHER-CLIENT-COLOR;X-SCHEME=\"rgb;legacy:v2\";X-ALPHA=0.5,0.7:#3366ff",
        "ATTACH:https://example.com/plants.pdf",
        "STATUS:NEEDS-ACTION",
        "X-OTHER-CLIENT-NOTES:a long note that the other program folded after forty",
        "\t octets, with a tab",
        "BEGIN:VALARM",
        "UID:other-alarm-1",
        "ACTION:DISPLAY",
        "DESCRIPTION:Plants",
        "TRIGGER:-PT30M",
        "ACKNOWLEDGED:20240303T083000Z",
        "END:VALARM",
        "BEGIN:X-OTHER-CLIENT-NOTE",
        "X-TEXT:Kept as it is",
        "BEGIN:X-NESTED",
        "X-DEPTH:3",
        "END:X-NESTED",
        "END:X-OTHER-CLIENT-NOTE",
        "END:VTODO",
        "END:VCALENDAR",
    });
}

TScopedTimeZone::TScopedTimeZone(const char* zone)
    : hadZone_(qEnvironmentVariableIsSet("TZ")), formerZone_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
}

TScopedTimeZone::~TScopedTimeZone() {
    if (hadZone_)
        qputenv("TZ", formerZone_);
    else
        qunsetenv("TZ");
    tzset();
}

namespace {

QString Describe(const TReminderValues& reminder) {
    if (!reminder.at)
        return QStringLiteral("off");
    return reminder.at->toString(Qt::ISODate) +
           (reminder.useSound ? QStringLiteral(" sound ") + reminder.sound : QString()) +
           (reminder.balloon ? QStringLiteral(" balloon") : QString());
}

} // namespace

void PrintTo(const TTaskValues& v, std::ostream* out) {
    const QStringList parts = {
        QStringLiteral("subject=") + v.subject,
        QStringLiteral("notes=") +
            QString(v.notes).replace(QLatin1String("\r\n"), QLatin1String("\\r\\n")),
        QStringLiteral("priority=%1").arg(int(v.priority)),
        QStringLiteral("category=") + v.category,
        QStringLiteral("due=") + (v.due ? v.due->toString(Qt::ISODate) : QStringLiteral("none")),
        QStringLiteral("repeat=") + v.repeat,
        QStringLiteral("finished=%1").arg(v.finished),
        QStringLiteral("attachment=") + v.attachment,
        QStringLiteral("reminder=") + Describe(v.reminder)};
    *out << "{" << parts.join(QLatin1String(", ")).toStdString() << "}";
}

void PrintTo(const TTaskFields& fields, std::ostream* out) {
    QStringList names;
    for (unsigned bit = 1; bit != 0 && bit <= unsigned(TTaskField::Repeat); bit <<= 1) {
        if (fields.testFlag(TTaskField(bit)))
            names << QString::fromLatin1(TaskFields::Name(TTaskField(bit)));
    }
    *out << "{" << names.join(QLatin1String(", ")).toStdString() << "}";
}
