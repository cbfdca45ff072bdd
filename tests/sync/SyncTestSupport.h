#pragma once

#include "sync/ICalendarObject.h"
#include "sync/TaskValues.h"

#include <QByteArray>
#include <QDateTime>
#include <initializer_list>
#include <ostream>
#include <vector>

// The lines, each ended by CR LF.
QByteArray Crlf(std::initializer_list<const char*> lines);
// A moment from ISO text such as "2024-03-10T09:00:00Z".
QDateTime Utc(const char* iso);
// Reads an object that a test wrote; a failure to read fails the test.
TICalendarObject ParseObject(const QByteArray& text);
// An object with one VTODO holding these lines.
TICalendarObject TaskObject(const std::vector<const char*>& todoLines);
// The object's text without the lines that every write stamps anew.
QByteArray WithoutStamps(const QByteArray& text);

// An object as another program writes it: a VTIMEZONE, a recurring VTODO
// with an occurrence of its own (first), RRULE, RELATED-TO, an X- property
// with parameters, a web link, an acknowledged alarm, an unknown component,
// and lines folded where Tasklume would not fold them.
QByteArray ForeignObjectText();

// Sets the TZ environment variable for the life of the object, so that the
// system's zone is that one; restores the former value afterwards.
class TScopedTimeZone final {
public:
    explicit TScopedTimeZone(const char* zone);
    ~TScopedTimeZone();
    TScopedTimeZone(const TScopedTimeZone&) = delete;
    TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

private:
    bool hadZone_;
    QByteArray formerZone_;
};

void PrintTo(const TTaskValues& values, std::ostream* out);
void PrintTo(const TTaskFields& fields, std::ostream* out);
