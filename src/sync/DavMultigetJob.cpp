#include "sync/DavMultigetJob.h"

#include <QHash>
#include <QXmlStreamWriter>

using DavXml::kCalDav;
using DavXml::kDav;
using DavXml::Name;

TDavMultigetJob::TDavMultigetJob(TDavTransport& transport, QUrl calendar, QList<QUrl> items,
                                 QObject* parent)
    : TDavJob(transport, parent), calendar_(std::move(calendar)), items_(std::move(items)) {}

QByteArray TDavMultigetJob::Body(const QList<QUrl>& items) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    StartObjectReport(xml, QStringLiteral("calendar-multiget"));
    for (const QUrl& item : items)
        xml.writeTextElement(kDav, QStringLiteral("href"), item.path(QUrl::FullyEncoded));
    xml.writeEndDocument();
    return body;
}

void TDavMultigetJob::Start() {
    NextBatch();
}

void TDavMultigetJob::NextBatch() {
    if (next_ >= items_.size())
        return Succeed();
    const QList<QUrl> batch = items_.mid(next_, kBatch);
    next_ += batch.size();
    TDavRequest request{"REPORT",      calendar_,         Body(batch),
                        DavBody::kXml, DavBody::Depth(1), TDavRequest::kMaxMultistatusBytes};
    Send(request, [=, this](const TDavReply& reply) {
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Fetching tasks from %1").arg(calendar_.host()));
        ParseMultistatus(reply, [=, this](const TDavMultistatus& answer) {
            ReadBatch(answer, batch);
            NextBatch();
        });
    });
}

void TDavMultigetJob::ReadBatch(const TDavMultistatus& answer, const QList<QUrl>& batch) {
    QHash<QString, TDavFetchedItem> byKey;
    for (const TDavResponse& response : answer.responses) {
        const QUrl url = DavResolveHref(calendar_, response.href);
        if (!url.isValid())
            continue;
        TDavFetchedItem item{url, {}, {}, 404};
        const TDavProperty* data = response.Find(Name(kCalDav, "calendar-data"));
        if (data && data->text.size() <= TDavRequest::kMaxItemBytes) {
            item.data = data->text.toUtf8();
            item.status = 200;
            if (const TDavProperty* etag = response.Find(Name(kDav, "getetag")))
                item.etag = etag->text.trimmed().toUtf8();
        }
        byKey.insert(DavHrefKey(url), item);
    }
    for (const QUrl& url : batch)
        fetched_.append(byKey.value(DavHrefKey(url), TDavFetchedItem{url, {}, {}, 404}));
}
