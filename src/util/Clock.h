#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// The program's one source of time. Every class that reads the time takes
// a clock, so that a test sets the time for all of them in one place.
class TClock {
public:
    virtual ~TClock() = default;

    // The local date and time of day.
    virtual QDateTime Now() const = 0;
    // Milliseconds of a monotonic counter cut to 32 bits: it wraps about
    // every 49.7 days, so intervals are taken as unsigned differences.
    virtual quint32 TickCount() const = 0;

    QDate Today() const { return Now().date(); }

    // The system's clock.
    static const TClock& System();
};
