#pragma once

#include "sync/DavJob.h"

#include <QList>
#include <QUrl>

// A calendar that can hold tasks, as the server describes it.
struct TDavCalendarInfo {
    QUrl url;
    QString displayName;
    QString color;
    bool syncCollection = false; // lists RFC 6578's sync-collection report
    QString ctag;
    QString syncToken;
};

// Finds an account's task calendars the way CalDAV clients do:
// /.well-known/caldav (or the address given), current-user-principal,
// calendar-home-set, then the calendars in the home whose component set
// holds VTODO (or that name none: then they take any).
class TDavDiscoveryJob final : public TDavJob {
    Q_OBJECT

public:
    TDavDiscoveryJob(TDavTransport& transport, QObject* parent = nullptr);
    void Start();

    const QUrl& HomeSet() const { return home_; }
    const QList<TDavCalendarInfo>& Calendars() const { return calendars_; }

    // The calendar's properties from one of the home's responses; false when
    // it is no calendar for tasks.
    static bool ReadCalendar(const TDavResponse& response, const QUrl& base,
                             TDavCalendarInfo& info);
    // The properties asked of a calendar.
    static QStringList CalendarProperties();

private:
    static constexpr int kMaxRedirects = 5;

    void FindPrincipal(const QUrl& url, int redirects, bool fromWellKnown);
    void FindHome(const QUrl& principal);
    void ListCalendars();

    QUrl home_;
    QList<TDavCalendarInfo> calendars_;
};
