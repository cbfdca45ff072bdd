#pragma once

#include "sync/DavJob.h"

#include <QHash>
#include <QList>
#include <QUrl>

// An object of a calendar and its version.
struct TDavItemVersion {
    QUrl url;
    QByteArray etag;
};

// Finds what changed in a calendar since the last run. Where the server
// lists sync-collection (RFC 6578), one report with the last token, and
// more with the tokens it gives while it cuts its answer short (507); a
// token the server refuses (403, or 409 naming valid-sync-token) starts
// over from an empty one. Members gone come as 404, 410 or 418. Otherwise the CTag, and only when
// it moved, the ETags of every object (PROPFIND, depth 1).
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
    // Keeps the objects a PROPFIND answer lists.
    void ReadItems(const TDavReply& reply);
    // One page of a sync-collection listing; a page cut short asks for the
    // next with the token it gave.
    void ReadPage(const TDavReply& reply, const QString& askedWith);
    void Note(const QUrl& url, const QByteArray& etag, bool gone);
    void TakeMembers();

    struct TMember {
        QUrl url;
        QByteArray etag;
        bool gone = false;
    };

    QUrl calendar_;
    TSince since_;
    QList<TDavItemVersion> present_;
    QList<QUrl> removed_;
    bool complete_ = false;
    int pages_ = 0;
    QList<TMember> members_; // of the pages so far
    QHash<QString, qsizetype> memberIndex_;
    QString syncToken_;
    QString ctag_;
};
