#include "sync/DavChangesJob.h"

#include <QXmlStreamWriter>

using DavXml::kDav;
using DavXml::Name;

namespace {

QByteArray SyncCollectionBody(const QString& token) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(kDav, QStringLiteral("d"));
    xml.writeStartElement(kDav, QStringLiteral("sync-collection"));
    xml.writeTextElement(kDav, QStringLiteral("sync-token"), token);
    xml.writeTextElement(kDav, QStringLiteral("sync-level"), QStringLiteral("1"));
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEndDocument();
    return body;
}

bool TokenRefused(const TDavReply& reply) {
    return reply.status == 403 || (reply.status == 409 && reply.body.contains("valid-sync-token"));
}

struct TListing {
    QList<TDavItemVersion> present;
    QList<QUrl> removed;
    QString syncToken;
};

TListing ReadListing(const QUrl& calendar, const TDavMultistatus& answer) {
    TListing listing;
    listing.syncToken = answer.syncToken;
    const QString self = DavHrefKey(calendar);
    for (const TDavResponse& response : answer.responses) {
        const QUrl url = DavResolveHref(calendar, response.href);
        // An object elsewhere is none of this calendar's.
        if (!url.isValid() || DavHrefKey(url) == self || !url.path().startsWith(calendar.path()))
            continue;
        if (response.status == 404) {
            listing.removed.append(url);
        } else if (const TDavProperty* etag = response.Find(Name(kDav, "getetag"))) {
            listing.present.append({url, etag->text.trimmed().toUtf8()});
        }
    }
    return listing;
}

} // namespace

TDavChangesJob::TDavChangesJob(TDavTransport& transport, QUrl calendar, TSince since,
                               QObject* parent)
    : TDavJob(transport, parent), calendar_(std::move(calendar)), since_(std::move(since)) {}

void TDavChangesJob::Start() {
    if (since_.syncCollection)
        Report(since_.syncToken);
    else
        AskCtag();
}

void TDavChangesJob::Report(const QString& token) {
    TDavRequest request{"REPORT",      calendar_,         SyncCollectionBody(token),
                        DavBody::kXml, DavBody::Depth(0), TDavRequest::kMaxMultistatusBytes};
    Send(request, [=, this](const TDavReply& reply) {
        if (!token.isEmpty() && !reply.Failed() && TokenRefused(reply))
            return Report({});
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Asking %1 for changes").arg(calendar_.host()));
        complete_ = token.isEmpty();
        ReadItems(reply, true);
    });
}

void TDavChangesJob::AskCtag() {
    TDavRequest request{"PROPFIND",
                        calendar_,
                        DavBody::Propfind({Name(DavXml::kCalendarServer, "getctag")}),
                        DavBody::kXml,
                        DavBody::Depth(0),
                        TDavRequest::kMaxItemBytes};
    Send(request, [this](const TDavReply& reply) {
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Asking %1 for changes").arg(calendar_.host()));
        ParseMultistatus(reply, [this](const TDavMultistatus& answer) {
            for (const TDavResponse& response : answer.responses)
                if (const TDavProperty* ctag =
                        response.Find(Name(DavXml::kCalendarServer, "getctag")))
                    ctag_ = ctag->text.trimmed();
            if (!ctag_.isEmpty() && ctag_ == since_.ctag)
                return Succeed();
            ListEtags();
        });
    });
}

void TDavChangesJob::ListEtags() {
    TDavRequest request{
        "PROPFIND",    calendar_,         DavBody::Propfind({Name(kDav, "getetag")}),
        DavBody::kXml, DavBody::Depth(1), TDavRequest::kMaxMultistatusBytes};
    Send(request, [this](const TDavReply& reply) {
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Listing the tasks of %1").arg(calendar_.host()));
        complete_ = true;
        ReadItems(reply, false);
    });
}

void TDavChangesJob::ReadItems(const TDavReply& reply, bool withToken) {
    ReadMultistatus<TListing>(
        reply,
        [calendar = calendar_](const TDavMultistatus& answer) {
            return ReadListing(calendar, answer);
        },
        [this, withToken](TListing listing) {
            present_ = std::move(listing.present);
            removed_ = std::move(listing.removed);
            if (withToken)
                syncToken_ = std::move(listing.syncToken);
            Succeed();
        });
}
