#pragma once

#include "sync/DavMultigetJob.h"

#include <QList>
#include <QUrl>
#include <optional>

// Finds the task object of a calendar that carries a UID, wherever it is
// stored (calendar-query with a UID filter): a new object a server refused
// because it holds that UID at another address is found there.
class TDavUidQueryJob final : public TDavJob {
    Q_OBJECT

public:
    TDavUidQueryJob(TDavTransport& transport, QUrl calendar, QString uid,
                    QObject* parent = nullptr);
    void Start();

    // The object with exactly that UID, with its text and version; none
    // when the calendar holds no such object.
    const std::optional<TDavFetchedItem>& Found() const { return found_; }

    static QByteArray Body(const QString& uid);

private:
    QUrl calendar_;
    QString uid_;
    std::optional<TDavFetchedItem> found_;
};
