#pragma once

#include "sync/DavDiscoveryJob.h"
#include "sync/DavTransport.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

// The "Sync" page's connection to the account, without a window: finds its
// task calendars and makes new ones in the calendar home it found, one
// request under way at a time. What it found stays until Forget, so that a
// calendar can still be made after the search has ended.
class TCalendarFinder final : public QObject {
    Q_OBJECT

public:
    // Why no connection is made to the server at `address` (with its
    // scheme), in words the user can act on; empty when one may be made,
    // perhaps after the consent of NeedsPlainHttpConsent.
    static QString AddressProblem(const QString& address);
    // Plain http to another computer: the password would travel readable,
    // so the user is asked first.
    static bool NeedsPlainHttpConsent(const QUrl& url);

    explicit TCalendarFinder(QObject* parent = nullptr);
    ~TCalendarFinder() override;

    // Connects with `account` and lists its task calendars; ends in
    // calendarsFound, certificateUntrusted or failed.
    void Find(const TDavAccount& account);
    // Makes a task calendar named `name` in the home found last; ends in
    // calendarMade or failed. Only while CanMakeCalendars.
    void MakeCalendar(const QString& name);
    // Stops the request under way; no signal follows.
    void Stop();
    // Stops, and forgets the connection and what it found: the account is
    // another now, or the page closes and its password leaves memory.
    void Forget();

    bool Busy() const { return job_ != nullptr; }
    bool CanMakeCalendars() const { return transport_ != nullptr && home_.isValid(); }
    // The calendars found, in the server's order, and those made since.
    const QList<TDavCalendarInfo>& Calendars() const { return calendars_; }

signals:
    void calendarsFound();
    void calendarMade(const TDavCalendarInfo& calendar);
    // The system does not vouch for the server's certificate; the user may
    // trust it by this SHA-256 fingerprint (hex).
    void certificateUntrusted(const QByteArray& fingerprint);
    // `message` says why, for the user.
    void failed(const QString& message);

private:
    void DiscoveryFinished(TDavDiscoveryJob* job);
    // Takes the finished job off the books; it goes once its signal is over.
    void EndJob(TDavJob* job);

    std::unique_ptr<TDavTransport> transport_;
    QPointer<TDavJob> job_;
    QUrl home_;
    QList<TDavCalendarInfo> calendars_;
};
