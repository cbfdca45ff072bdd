#pragma once

#include "sync/DavJob.h"

#include <QUrl>

// Stores one calendar object: a new one only where none is (If-None-Match:
// *), an edit only over the version it was made from (If-Match). A 412 means
// the server's copy is not the one expected: fetch, merge and try again.
class TDavPutJob final : public TDavJob {
    Q_OBJECT

public:
    // An empty `etag` stores a new object.
    TDavPutJob(TDavTransport& transport, QUrl url, QByteArray object, QByteArray etag,
               QObject* parent = nullptr);
    void Start();

    const QUrl& Url() const { return url_; }
    bool Conflict() const { return conflict_; }
    // A new object refused as servers refuse one whose UID they hold at
    // another address (400, 409 or 412): look for it there.
    bool UidMaybeTaken() const { return uidMaybeTaken_; }
    // The new version's ETag; empty when the server did not say, as servers
    // that rewrote the object do: then what it holds is not what was sent.
    const QByteArray& ETag() const { return newEtag_; }

private:
    QUrl url_;
    QByteArray object_;
    QByteArray etag_;
    QByteArray newEtag_;
    bool conflict_ = false;
    bool uidMaybeTaken_ = false;
};

// Removes one calendar object, only the version that was agreed on
// (If-Match). One already gone counts as removed; a 412 means it was
// changed meanwhile.
class TDavDeleteJob final : public TDavJob {
    Q_OBJECT

public:
    TDavDeleteJob(TDavTransport& transport, QUrl url, QByteArray etag, QObject* parent = nullptr);
    void Start();

    const QUrl& Url() const { return url_; }
    bool Conflict() const { return conflict_; }

private:
    QUrl url_;
    QByteArray etag_;
    bool conflict_ = false;
};
