#include "sync/DavItemJobs.h"

#include "sync/SyncLog.h"

namespace {
constexpr int kPreconditionFailed = 412;
constexpr int kNotFound = 404;
constexpr int kBadRequest = 400;
constexpr int kConflict = 409;
} // namespace

TDavPutJob::TDavPutJob(TDavTransport& transport, QUrl url, QByteArray object, QByteArray etag,
                       QObject* parent)
    : TDavJob(transport, parent), url_(std::move(url)), object_(std::move(object)),
      etag_(std::move(etag)) {}

void TDavPutJob::Start() {
    TDavRequest request{
        "PUT", url_, object_, "text/calendar; charset=utf-8", {}, TDavRequest::kMaxItemBytes};
    if (etag_.isEmpty())
        request.headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
    else
        request.headers.append(qMakePair(QByteArray("If-Match"), etag_));
    Send(request, [this](const TDavReply& reply) {
        const bool creation = etag_.isEmpty();
        if (creation && !reply.Failed() &&
            (reply.status == kBadRequest || reply.status == kConflict ||
             reply.status == kPreconditionFailed)) {
            qCDebug(SyncTrace).noquote() << "new object" << url_.path() << "refused with"
                                         << reply.status << "- its UID may be there already";
            uidMaybeTaken_ = true;
        }
        if (reply.status == kPreconditionFailed) {
            qCDebug(SyncTrace).noquote() << "conflict: PUT" << url_.path()
                                         << "met 412, changed there meanwhile: fetched and merged";
            conflict_ = true;
            return FailWithStatus(reply, QStringLiteral("Storing %1").arg(url_.path()));
        }
        if (!reply.Succeeded())
            return FailWithStatus(reply, QStringLiteral("Storing %1").arg(url_.path()));
        newEtag_ = reply.etag;
        if (newEtag_.isEmpty())
            qCDebug(SyncTrace).noquote()
                << "PUT" << url_.path()
                << "answered without an ETag: learned from the server later";
        Succeed();
    });
}

TDavDeleteJob::TDavDeleteJob(TDavTransport& transport, QUrl url, QByteArray etag, QObject* parent)
    : TDavJob(transport, parent), url_(std::move(url)), etag_(std::move(etag)) {}

void TDavDeleteJob::Start() {
    TDavRequest request{"DELETE", url_, {}, {}, {}, TDavRequest::kMaxItemBytes};
    if (!etag_.isEmpty())
        request.headers.append(qMakePair(QByteArray("If-Match"), etag_));
    Send(request, [this](const TDavReply& reply) {
        if (reply.status == kPreconditionFailed) {
            qCDebug(SyncTrace).noquote() << "conflict: DELETE" << url_.path()
                                         << "met 412, changed there meanwhile: the task comes back";
            conflict_ = true;
            return FailWithStatus(reply, QStringLiteral("Removing %1").arg(url_.path()));
        }
        if (!reply.Succeeded() && reply.status != kNotFound)
            return FailWithStatus(reply, QStringLiteral("Removing %1").arg(url_.path()));
        Succeed();
    });
}
