#pragma once

#include <QDate>
#include <QDateTime>
#include <string>
#include <string_view>

// The text forms in which both data files store their values: integers,
// flags, day numbers and date-times. A date-time is a day count since
// 30 December 1899 with the time of day as the fraction (TDateTime).
namespace ValueForms {

// Thrown text explains which element held what, and which type was wanted.
// `where` names the element, e.g. "ToDo/Tab".
int ParseInteger(std::string_view text, std::string_view where);
// The same without a message: false when the text is not a value.
bool TryParseInteger(std::string_view text, int& value);
bool TryParseDateTime(std::string_view text, double& value);
bool ParseFlag(std::string_view text, std::string_view where);
double ParseDateTime(std::string_view text, std::string_view where);

std::string FormatInteger(int value);
std::string FormatFlag(bool value);
// At most 15 significant digits, plain notation, no trailing zeros.
std::string FormatDateTime(double value);

// The decimal separator of the user's locale, read once. Tests may set
// another one; an empty text restores the locale's.
const std::string& DecimalSeparator();
void SetDecimalSeparator(const std::string& separator);

// Day 0 is 30 December 1899.
QDate DateFromDayNumber(int day);
int DayNumberFromDate(QDate date);
QDateTime DateTimeFromDays(double days);
double DaysFromDateTime(const QDateTime& dateTime);

} // namespace ValueForms
