/*
 * Keeps the sync records in a map by calendar URL and carries them to and from an XML file. Load
 * fills the map through ReadCalendar and ReadValues; saving goes through TakeSnapshot, whose copy
 * is written by WriteStateFile and WriteValues. Changes made through the references that Calendar
 * returns, or by Forget and ForgetAllBut, stay in memory until a snapshot taken after them is
 * written. The reading and writing functions share element and attribute names only as literals,
 * so a field added on one side needs its match on the other.
 */
#include "sync/SyncState.h"

#include "util/Error.h"
#include "util/SaveOrder.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// An absent due date, repeat rule or reminder time gets no element at all, and ReadValues then
// leaves that field at its default. Flags are written as 1 or 0 either way.
void WriteValues(QXmlStreamWriter& xml, const TTaskValues& values) {
    xml.writeStartElement(QStringLiteral("Agreed"));
    xml.writeTextElement(QStringLiteral("Subject"), values.subject);
    xml.writeTextElement(QStringLiteral("Notes"), values.notes);
    xml.writeTextElement(QStringLiteral("Priority"), QString::number(int(values.priority)));
    xml.writeTextElement(QStringLiteral("Category"), values.category);
    if (values.due)
        xml.writeTextElement(QStringLiteral("Due"), values.due->toString(Qt::ISODate));
    if (!values.repeat.isEmpty())
        xml.writeTextElement(QStringLiteral("Repeat"), values.repeat);
    xml.writeTextElement(QStringLiteral("Finished"),
                         values.finished ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("Attachment"), values.attachment);
    if (values.reminder.at)
        xml.writeTextElement(QStringLiteral("ReminderAt"),
                             values.reminder.at->toString(Qt::ISODate));
    xml.writeTextElement(QStringLiteral("UseSound"),
                         values.reminder.useSound ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("Sound"), values.reminder.sound);
    xml.writeTextElement(QStringLiteral("Balloon"),
                         values.reminder.balloon ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeEndElement();
}

// Expects the reader on the start of `Agreed` and leaves it on its end, so the caller's loop can
// go on with the next sibling. Fields are matched by name, in any order; one that is missing keeps
// its default, and of two with the same name the later counts.
TTaskValues ReadValues(QXmlStreamReader& xml) {
    TTaskValues values;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        // Read before the name is matched, so that an unknown element is consumed too. An element
        // nested inside a field is a reader error, which ends the loops and surfaces in Load. A
        // priority out of range is clamped: 7 becomes 2, and text that is no number becomes 0.
        const QString text = xml.readElementText();
        if (name == QLatin1String("Subject"))
            values.subject = text;
        else if (name == QLatin1String("Notes"))
            values.notes = TaskFields::WithCrLfLineBreaks(text); // XML reads CR LF as LF
        else if (name == QLatin1String("Priority"))
            values.priority = TPriority(qBound(0, text.toInt(), 2));
        else if (name == QLatin1String("Category"))
            values.category = text;
        else if (name == QLatin1String("Due"))
            values.due = QDate::fromString(text, Qt::ISODate);
        else if (name == QLatin1String("Repeat"))
            values.repeat = text;
        else if (name == QLatin1String("Finished"))
            values.finished = text == QLatin1String("1");
        else if (name == QLatin1String("Attachment"))
            values.attachment = text;
        else if (name == QLatin1String("ReminderAt"))
            values.reminder.at = QDateTime::fromString(text, Qt::ISODate).toUTC();
        else if (name == QLatin1String("UseSound"))
            values.reminder.useSound = text == QLatin1String("1");
        else if (name == QLatin1String("Sound"))
            values.reminder.sound = text;
        else if (name == QLatin1String("Balloon"))
            values.reminder.balloon = text == QLatin1String("1");
    }
    return values;
}

// The attributes must be taken first, since the loop below moves the reader past the start tag. A
// missing attribute reads as an empty string, which is how a link left out by WriteStateFile comes
// back.
void ReadCalendar(QXmlStreamReader& xml, TCalendarState& calendar) {
    const QXmlStreamAttributes attributes = xml.attributes();
    calendar.url = attributes.value(QLatin1String("Url")).toString();
    calendar.link = attributes.value(QLatin1String("Link")).toString();
    calendar.syncToken = attributes.value(QLatin1String("SyncToken")).toString();
    calendar.ctag = attributes.value(QLatin1String("CTag")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Item")) {
            xml.skipCurrentElement();
            continue;
        }
        const QString uid = xml.attributes().value(QLatin1String("Uid")).toString();
        TSyncedItem item;
        item.href = xml.attributes().value(QLatin1String("Href")).toString();
        item.etag = xml.attributes().value(QLatin1String("ETag")).toUtf8();
        // Runs to the end tag of `Item` even after `Agreed` was found; stopping earlier would
        // leave the outer loop inside the item.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Agreed"))
                item.agreed = ReadValues(xml);
            else
                xml.skipCurrentElement();
        }
        calendar.items[uid] = std::move(item);
    }
}

// Until commit() succeeds the file at `path` keeps its old content: each throw here leaves before
// that, and QSaveFile then discards what was written.
void WriteStateFile(const QString& path, const std::map<QString, TCalendarState>& calendars) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TError(QStringLiteral("The sync state %1 cannot be written: %2")
                         .arg(path, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Sync"));
    for (const auto& [url, calendar] : calendars) {
        xml.writeStartElement(QStringLiteral("Calendar"));
        xml.writeAttribute(QStringLiteral("Url"), calendar.url);
        if (!calendar.link.isEmpty())
            xml.writeAttribute(QStringLiteral("Link"), calendar.link);
        xml.writeAttribute(QStringLiteral("SyncToken"), calendar.syncToken);
        xml.writeAttribute(QStringLiteral("CTag"), calendar.ctag);
        for (const auto& [uid, item] : calendar.items) {
            xml.writeStartElement(QStringLiteral("Item"));
            xml.writeAttribute(QStringLiteral("Uid"), uid);
            xml.writeAttribute(QStringLiteral("Href"), item.href);
            xml.writeAttribute(QStringLiteral("ETag"), QString::fromUtf8(item.etag));
            WriteValues(xml, item.agreed);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Also closes the `Sync` element, which is still open here.
    xml.writeEndDocument();
    // The order matters: after a failed write commit() is not called, so an incomplete file never
    // takes the place of the old one.
    if (xml.hasError() || !file.commit())
        throw TError(QStringLiteral("The sync state %1 cannot be written: %2")
                         .arg(path, file.errorString()));
}

} // namespace

TSyncState::TSyncState(QString path)
    : path_(std::move(path)), order_(std::make_shared<TSaveOrder>()) {}

// Clears the map first, so a missing file gives an empty state even when records were held before.
// A well-formed file with another root element also counts as empty, while a file of zero bytes is
// a parse error and throws.
void TSyncState::Load() {
    calendars_.clear();
    QFile file(path_);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw TError(
            QStringLiteral("The sync state %1 cannot be read: %2").arg(path_, file.errorString()));
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement() && xml.name() == QLatin1String("Sync")) {
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("Calendar")) {
                xml.skipCurrentElement();
                continue;
            }
            TCalendarState calendar;
            ReadCalendar(xml, calendar);
            // The key is copied from `url` before the assignment moves the record, as std::move by
            // itself moves nothing. A second calendar with the same URL replaces the first.
            calendars_[calendar.url] = std::move(calendar);
        }
    }
    // The loops end alike at a closing tag and at an error, so only this check tells a complete
    // file from a broken one.
    if (xml.hasError() || xml.tokenType() == QXmlStreamReader::DTD)
        throw TError(
            QStringLiteral("The sync state %1 cannot be read (line %2: %3). Remove it: the "
                           "next sync rebuilds it from the server and the tasks.")
                .arg(path_)
                .arg(xml.lineNumber())
                .arg(xml.errorString()));
}

// The ticket is drawn together with the copy, not when writing starts, so it ranks the snapshot by
// the age of its data even if writes on other threads begin in another order.
TSyncState::TSnapshot TSyncState::TakeSnapshot() const {
    TSnapshot snapshot;
    snapshot.path_ = path_;
    snapshot.calendars_ = calendars_;
    snapshot.ticket_ = order_->Take();
    snapshot.order_ = order_;
    return snapshot;
}

// Uses only the snapshot's own copies and its share of `order_`, so the TSyncState may change or
// go away meanwhile.
void TSyncState::TSnapshot::Write() const {
    order_->Write(ticket_, [this] { WriteStateFile(path_, calendars_); });
}

// Creates an empty record for an unknown URL. The reference survives the adding of other
// calendars, but not Forget, ForgetAllBut or Load dropping this one. Setting `url` keeps it equal
// to the map key, which Load rebuilds from it.
TCalendarState& TSyncState::Calendar(const QString& url) {
    TCalendarState& calendar = calendars_[url];
    calendar.url = url;
    return calendar;
}

// With a record made for link A, a call with link B empties the items, the sync token and the ctag
// in place; a second call with B finds the links equal and keeps what was gathered since.
TCalendarState& TSyncState::Calendar(const QString& url, const QString& link) {
    TCalendarState& calendar = Calendar(url);
    if (calendar.link != link) {
        calendar = TCalendarState{};
        calendar.url = url;
        calendar.link = link;
    }
    return calendar;
}

void TSyncState::Forget(const QString& url) {
    calendars_.erase(url);
}

// An empty list drops every record; a listed URL without a record gets none.
void TSyncState::ForgetAllBut(const QStringList& urls) {
    std::erase_if(calendars_, [&](const auto& calendar) { return !urls.contains(calendar.first); });
}
