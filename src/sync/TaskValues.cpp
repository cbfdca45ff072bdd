#include "sync/TaskValues.h"

#include <QStringList>
#include <algorithm>
#include <iterator>

bool operator==(const TReminderValues& a, const TReminderValues& b) {
    if (!a.at || !b.at)
        return !a.at && !b.at;
    return *a.at == *b.at && a.useSound == b.useSound && (!a.useSound || a.sound == b.sound) &&
           a.balloon == b.balloon;
}

namespace {

// One row per field: how to compare it and how to copy it.
struct TFieldRow {
    TTaskField field;
    const char* name;
    bool (*equal)(const TTaskValues&, const TTaskValues&);
    void (*copy)(TTaskValues&, const TTaskValues&);
};

template <auto Member> constexpr TFieldRow Row(TTaskField field, const char* name) {
    return {field, name,
            [](const TTaskValues& a, const TTaskValues& b) { return a.*Member == b.*Member; },
            [](TTaskValues& to, const TTaskValues& from) {
                to.*Member = from.*Member;
            }};
}

constexpr TFieldRow kRows[] = {
    Row<&TTaskValues::subject>(TTaskField::Subject, "Subject"),
    Row<&TTaskValues::notes>(TTaskField::Notes, "Notes"),
    Row<&TTaskValues::priority>(TTaskField::Priority, "Priority"),
    Row<&TTaskValues::category>(TTaskField::Category, "Category"),
    Row<&TTaskValues::due>(TTaskField::Due, "Due"),
    Row<&TTaskValues::repeat>(TTaskField::Repeat, "Repeat"),
    Row<&TTaskValues::finished>(TTaskField::Finished, "Finished"),
    Row<&TTaskValues::attachment>(TTaskField::Attachment, "Attachment"),
    Row<&TTaskValues::reminder>(TTaskField::Reminder, "Reminder"),
};

const TFieldRow& RowOf(TTaskField field) {
    return *std::find_if(std::begin(kRows), std::end(kRows),
                         [&](const TFieldRow& row) { return row.field == field; });
}

} // namespace

namespace TaskFields {

TTaskFields All() {
    TTaskFields fields;
    for (const TFieldRow& row : kRows)
        fields |= row.field;
    return fields;
}

TTaskFields Differing(const TTaskValues& a, const TTaskValues& b) {
    TTaskFields fields;
    for (const TFieldRow& row : kRows) {
        if (!row.equal(a, b))
            fields |= row.field;
    }
    return fields;
}

void Copy(TTaskValues& to, const TTaskValues& from, TTaskFields fields) {
    for (const TFieldRow& row : kRows) {
        if (fields.testFlag(row.field))
            row.copy(to, from);
    }
}

const char* Name(TTaskField field) {
    return RowOf(field).name;
}

QString Names(TTaskFields fields) {
    QStringList names;
    for (const TFieldRow& row : kRows) {
        if (fields.testFlag(row.field))
            names << QString::fromLatin1(row.name);
    }
    return names.isEmpty() ? QStringLiteral("none") : names.join(QLatin1String(", "));
}

QString WithCrLfLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace TaskFields
