#include "data/DueText.h"

#include <cmath>

QString DueText(bool useDueDate, QDate dueDate, QDate today) {
    if (!useDueDate)
        return QStringLiteral("No due date.");
    const qint64 days = today.daysTo(dueDate);
    QString piece;
    if (days < 0)
        piece = QStringLiteral("date passed");
    else if (days == 0)
        piece = QStringLiteral("today");
    else if (days == 1)
        piece = QStringLiteral("tomorrow");
    else
        piece = QStringLiteral("in %1 days.").arg(days);
    return QStringLiteral("Due ") + piece;
}

// A date-time's whole part counts the days (toward zero, also before day
// 0) and its fraction's magnitude is the time after midnight. From day 0 on
// this is whole days of date + (time - whole days of time); only for
// earlier days must the time of day be subtracted to stay on that day.
double CombineDateAndTime(double date, double time) {
    const double day = std::trunc(date);
    const double timeOfDay = std::fabs(time - std::trunc(time));
    return day < 0 ? day - timeOfDay : day + timeOfDay;
}

TDayAndTime SplitDateTime(double value) {
    constexpr qint64 millisecondsPerDay = 24LL * 60 * 60 * 1000;
    double day = std::trunc(value);
    qint64 milliseconds = std::llround(std::fabs(value - day) * millisecondsPerDay);
    if (milliseconds >= millisecondsPerDay) {
        milliseconds -= millisecondsPerDay;
        day += value < 0 ? -1 : 1;
    }
    return {QDate(1899, 12, 30).addDays(qint64(day)),
            QTime::fromMSecsSinceStartOfDay(int(milliseconds))};
}

double DaysOfTime(QTime time) {
    return double(time.msecsSinceStartOfDay()) / (24.0 * 60 * 60 * 1000);
}
