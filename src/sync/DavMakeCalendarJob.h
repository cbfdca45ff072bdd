#pragma once

#include "sync/DavJob.h"

#include <QUrl>

// Makes a new calendar for tasks only (MKCALENDAR with a component set of
// VTODO) in the account's calendar home, under a fresh name.
class TDavMakeCalendarJob final : public TDavJob {
    Q_OBJECT

public:
    TDavMakeCalendarJob(TDavTransport& transport, QUrl home, QString displayName, QString color,
                        QObject* parent = nullptr);
    void Start();

    const QUrl& Calendar() const { return calendar_; }

    static QByteArray Body(const QString& displayName, const QString& color);

private:
    QUrl home_;
    QString displayName_;
    QString color_;
    QUrl calendar_;
};
