#pragma once

#include "sync/DavJob.h"

#include <QList>
#include <QUrl>

// An object of a calendar and its version.
struct TDavItemVersion {
    QUrl url;
    QByteArray etag;
};

// Finds what changed in a calendar since the last run. Where the server
// lists sync-collection (RFC 6578), one report with the last token; a token
// the server refuses (403, or 409 naming valid-sync-token) starts over from
// an empty one. Otherwise the CTag, and only when it moved, the ETags of
// every object (PROPFIND, depth 1).
class TDavChangesJob final : public TDavJob {
    Q_OBJECT

public:
    struct TSince {
        bool syncCollection = false;
        QString syncToken;
        QString ctag;
    };

    TDavChangesJob(TDavTransport& transport, QUrl calendar, TSince since,
                   QObject* parent = nullptr);
    void Start();

    // Objects new or changed (or all of them, when Complete()).
    const QList<TDavItemVersion>& Present() const { return present_; }
    // Objects the server reports as removed.
    const QList<QUrl>& Removed() const { return removed_; }
    // Present() lists every object of the calendar: one known before and not
    // listed is gone.
    bool Complete() const { return complete_; }
    // What to remember for the next run.
    const QString& SyncToken() const { return syncToken_; }
    const QString& CTag() const { return ctag_; }

private:
    void Report(const QString& token);
    void AskCtag();
    void ListEtags();
    // Keeps the objects the answer lists, and its sync token when asked.
    void ReadItems(const TDavReply& reply, bool withToken);

    QUrl calendar_;
    TSince since_;
    QList<TDavItemVersion> present_;
    QList<QUrl> removed_;
    bool complete_ = false;
    QString syncToken_;
    QString ctag_;
};
