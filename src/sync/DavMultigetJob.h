#pragma once

#include "sync/DavJob.h"

#include <QList>
#include <QUrl>

// An object as fetched: its text and version, or the status it is missing with.
struct TDavFetchedItem {
    QUrl url;
    QByteArray etag;
    QByteArray data;
    int status = 200; // 404: gone
};

// Fetches objects with calendar-multiget, in batches.
class TDavMultigetJob final : public TDavJob {
    Q_OBJECT

public:
    static constexpr int kBatch = 100;

    TDavMultigetJob(TDavTransport& transport, QUrl calendar, QList<QUrl> items,
                    QObject* parent = nullptr);
    void Start();

    // Every object asked for: the ones the server left out count as gone.
    const QList<TDavFetchedItem>& Items() const { return fetched_; }

    static QByteArray Body(const QList<QUrl>& items);

private:
    void NextBatch();
    void ReadBatch(const TDavMultistatus& answer, const QList<QUrl>& batch);

    QUrl calendar_;
    QList<QUrl> items_;
    qsizetype next_ = 0;
    QList<TDavFetchedItem> fetched_;
};
