/*
 * Looks up a task in one calendar by its UID and keeps the first returned object that really
 * carries it. Start sends the REPORT made by Body, fails the job on any status but 207, and
 * otherwise gives ReadMultistatus two functions: one picks the item out of the parsed answer, the
 * other stores it and ends the job. The picking function works on copies of the address and the
 * UID and leaves the job alone. An answer without a match still succeeds, with found_ empty.
 */
#include "sync/DavUidQueryJob.h"

#include "sync/ICalendarObject.h"
#include "util/Error.h"

#include <QXmlStreamWriter>

using DavXml::kCalDav;
using DavXml::kDav;
using DavXml::Name;

namespace {

// Whether the text is a task object with exactly that UID: the server's
// filter matches any UID that contains it, in any case.
bool HoldsUid(const QByteArray& data, const QString& uid) {
    try {
        // The source only serves error messages, which are dropped below, so it stays empty.
        const TICalendarObject object = TICalendarObject::Parse(data, QString());
        const TICalendarComponent* task = object.Task();
        const TICalendarProperty* property = task ? task->FindProperty("UID") : nullptr;
        // For the UID "ab-1" this turns down both "AB-1" and "xab-12".
        return property && property->Text() == uid;
    } catch (const TError&) {
        return false; // not readable here: not the object looked for
    }
}

} // namespace

TDavUidQueryJob::TDavUidQueryJob(TDavTransport& transport, QUrl calendar, QString uid,
                                 QObject* parent)
    : TDavJob(transport, parent), calendar_(std::move(calendar)), uid_(std::move(uid)) {}

QByteArray TDavUidQueryJob::Body(const QString& uid) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    StartObjectReport(xml, QStringLiteral("calendar-query"));
    xml.writeStartElement(kCalDav, QStringLiteral("filter"));
    xml.writeStartElement(kCalDav, QStringLiteral("comp-filter"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VCALENDAR"));
    xml.writeStartElement(kCalDav, QStringLiteral("comp-filter"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
    xml.writeStartElement(kCalDav, QStringLiteral("prop-filter"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("UID"));
    xml.writeTextElement(kCalDav, QStringLiteral("text-match"), uid);
    // Closes every element still open, so the nested filters need no end calls.
    xml.writeEndDocument();
    return body;
}

void TDavUidQueryJob::Start() {
    TDavRequest request{"REPORT",      calendar_,         Body(uid_),
                        DavBody::kXml, DavBody::Depth(1), TDavRequest::kMaxMultistatusBytes};
    Send(request, [this](const TDavReply& reply) {
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Looking for a task on %1").arg(calendar_.host()));
        ReadMultistatus<std::optional<TDavFetchedItem>>(
            reply,
            [calendar = calendar_, uid = uid_](const TDavMultistatus& answer) {
                std::optional<TDavFetchedItem> found;
                for (const TDavResponse& response : answer.responses) {
                    const QUrl url = DavResolveHref(calendar, response.href);
                    const TDavProperty* data = response.Find(Name(kCalDav, "calendar-data"));
                    // A response that cannot be used is passed over; it does not fail the query.
                    if (!url.isValid() || !data || data->text.size() > TDavRequest::kMaxItemBytes)
                        continue;
                    TDavFetchedItem item{url, {}, data->text.toUtf8(), 200};
                    if (!HoldsUid(item.data, uid))
                        continue;
                    // The version is optional: an object without getetag still counts as found.
                    if (const TDavProperty* etag = response.Find(Name(kDav, "getetag")))
                        item.etag = etag->text.trimmed().toUtf8();
                    found = std::move(item);
                    break;
                }
                return found;
            },
            [this](std::optional<TDavFetchedItem> found) {
                // Stored before Succeed ends the job, so that Found has the result by then.
                found_ = std::move(found);
                Succeed();
            });
    });
}
