// Feeds arbitrary bytes to the calendar object reader. Whatever it reads
// must be written back byte for byte; a task written onto it must read the
// same after its text has been stored and read again, so that what
// Tasklume sends a server is always an object it can read back.

#include "sync/ICalendarObject.h"
#include "sync/VTodoMapping.h"
#include "util/Error.h"

#include <QTimeZone>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

[[noreturn]] void Fail(const char* what, const QByteArray& text) {
    std::fprintf(stderr, "%s\n--- text ---\n%s\n", what, text.constData());
    std::abort();
}

std::optional<TICalendarObject> TryParse(const QByteArray& text) {
    try {
        return TICalendarObject::Parse(text, QStringLiteral("fuzz input"));
    } catch (const TError&) {
        return std::nullopt;
    }
}

// Every field changed, so that every writer runs. A repeating task takes
// another rule, or, when `stopRepeating`, none.
TTaskValues Changed(TTaskValues values, bool stopRepeating) {
    values.subject += QStringLiteral("!");
    values.notes += QStringLiteral("\r\nmore; and, more");
    values.priority = TPriority((int(values.priority) + 1) % 3);
    values.category = values.category.isEmpty() ? QStringLiteral("Fuzz, cat") : QString();
    values.due = values.due ? std::nullopt : std::optional(QDate(2024, 3, 10));
    if (values.repeat.isEmpty())
        values.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=SU;COUNT=3");
    else
        values.repeat = stopRepeating ? QString() : QStringLiteral("FREQ=DAILY;COUNT=4");
    values.finished = !values.finished;
    values.attachment = values.attachment.isEmpty() ? QStringLiteral("/tmp/a b") : QString();
    if (values.reminder.at) {
        values.reminder.at.reset();
    } else {
        values.reminder.at = QDateTime(QDate(2024, 3, 10), QTime(9, 0), QTimeZone::utc());
        values.reminder.useSound = true;
        values.reminder.sound = QStringLiteral("/snd/bell.wav");
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<TICalendarObject> object = TryParse(bytes);
    if (!object)
        return 0;
    if (object->Serialize() != bytes)
        Fail("An object is not written back byte for byte.", bytes);
    if (!object->Task())
        return 0;

    const QDateTime now(QDate(2024, 3, 10), QTime(9, 5), QTimeZone::utc());
    VTodoMapping::Write(*object, Changed(VTodoMapping::Read(*object), size % 2 == 1), now);
    const QByteArray written = object->Serialize();
    if (written.size() > TICalendarObject::kMaxBytes)
        return 0;
    const std::optional<TICalendarObject> stored = TryParse(written);
    if (!stored)
        Fail("Tasklume wrote an object it cannot read.", written);
    if (!(VTodoMapping::Read(*stored) == VTodoMapping::Read(*object)))
        Fail("A task reads differently once its object is stored.", written);
    return 0;
}
