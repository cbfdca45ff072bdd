#include "sync/DavChangesJob.h"

#include "sync/SyncLog.h"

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

// RFC 6578 refuses a token with 403 or 409; Xandikos answers a token it
// cannot read with 500. A server that fails for another reason fails the
// listing without the token too, and that failure is the one reported.
bool TokenRefused(const TDavReply& reply) {
    constexpr int kInternalServerError = 500;
    return reply.status == 403 ||
           (reply.status == 409 && reply.body.contains("valid-sync-token")) ||
           reply.status == kInternalServerError;
}

// A listing of changes cut short (RFC 6578, 3.6) says so with this status
// for the calendar itself; its token continues from where it stopped.
constexpr int kTruncated = 507;
// Pages of one listing beyond which a server that keeps cutting it short is
// given up on for this run.
constexpr int kMostPages = 1000;

// Gone members: 404, and on some servers 410 or 418.
bool IsGone(int status) {
    return status == 404 || status == 410 || status == 418;
}

struct TListing {
    QList<TDavItemVersion> present;
    QList<QUrl> removed;
    QString syncToken;
    bool truncated = false;
};

TListing ReadListing(const QUrl& calendar, const TDavMultistatus& answer) {
    TListing listing;
    listing.syncToken = answer.syncToken;
    const QString self = DavHrefKey(calendar);
    for (const TDavResponse& response : answer.responses) {
        const QUrl url = DavResolveHref(calendar, response.href);
        if (url.isValid() && DavHrefKey(url) == self && response.status == kTruncated)
            listing.truncated = true;
        // An object elsewhere is none of this calendar's.
        if (!url.isValid() || DavHrefKey(url) == self || !url.path().startsWith(calendar.path()))
            continue;
        if (IsGone(response.status)) {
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
        // A refused token starts over, unless it was one this listing's
        // pages gave: then the server is inconsistent, and the run fails.
        if (!token.isEmpty() && pages_ == 0 && !reply.Failed() && TokenRefused(reply))
            return Report({});
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Asking %1 for changes").arg(calendar_.host()));
        if (pages_ == 0)
            complete_ = token.isEmpty();
        ++pages_;
        ReadPage(reply, token);
    });
}

void TDavChangesJob::ReadPage(const TDavReply& reply, const QString& askedWith) {
    ReadMultistatus<TListing>(
        reply,
        [calendar = calendar_](const TDavMultistatus& answer) {
            return ReadListing(calendar, answer);
        },
        [this, askedWith](TListing page) {
            // A later page tells the newer state of a member an earlier
            // one named.
            for (const TDavItemVersion& version : std::as_const(page.present))
                Note(version.url, version.etag, false);
            for (const QUrl& url : std::as_const(page.removed))
                Note(url, {}, true);
            syncToken_ = std::move(page.syncToken);
            if (!page.truncated)
                return TakeMembers();
            qCDebug(SyncTrace).noquote()
                << "listing of" << calendar_.path() << "cut short after page" << pages_
                << "- going on with the token given";
            if (syncToken_.isEmpty() || syncToken_ == askedWith || pages_ >= kMostPages)
                return Fail(QStringLiteral("The server %1 keeps cutting its list of changes "
                                           "short; the next sync tries again.")
                                .arg(calendar_.host()));
            Report(syncToken_);
        });
}

void TDavChangesJob::Note(const QUrl& url, const QByteArray& etag, bool gone) {
    const QString key = DavHrefKey(url);
    const auto known = memberIndex_.constFind(key);
    if (known != memberIndex_.cend()) {
        members_[*known] = {url, etag, gone};
        return;
    }
    memberIndex_.insert(key, members_.size());
    members_.append({url, etag, gone});
}

void TDavChangesJob::TakeMembers() {
    for (const TMember& member : std::as_const(members_)) {
        if (member.gone)
            removed_.append(member.url);
        else
            present_.append({member.url, member.etag});
    }
    members_.clear();
    memberIndex_.clear();
    Succeed();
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
        ReadItems(reply);
    });
}

void TDavChangesJob::ReadItems(const TDavReply& reply) {
    ReadMultistatus<TListing>(
        reply,
        [calendar = calendar_](const TDavMultistatus& answer) {
            return ReadListing(calendar, answer);
        },
        [this](TListing listing) {
            present_ = std::move(listing.present);
            removed_ = std::move(listing.removed);
            Succeed();
        });
}
