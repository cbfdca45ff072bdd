/*
 * Runs one server request at a time and reports the outcome by signals. Find creates the transport
 * and a discovery job; its result supplies the home in which MakeCalendar then works over the same
 * transport. Jobs hold a reference to the transport, so a job must end before the transport is
 * replaced or released.
 */
#include "ui/dialogs/CalendarFinder.h"

#include "sync/DavMakeCalendarJob.h"

QString TCalendarFinder::AddressProblem(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty())
        return QStringLiteral("Type the address of the server.");
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("\"%1\" is no server address.").arg(address);
    // Plain http is the user's to allow; any other scheme is no one's.
    return TDavTransport(TDavAccount{url, {}, {}, {}, true}).RefusalOf(url);
}

bool TCalendarFinder::NeedsPlainHttpConsent(const QUrl& url) {
    // Asks with plain http not allowed. Any refusal counts as a need for consent, so the address
    // should have passed AddressProblem first.
    return !TDavTransport(TDavAccount{url, {}, {}, {}, false}).RefusalOf(url).isEmpty();
}

TCalendarFinder::TCalendarFinder(QObject* parent) : QObject(parent) {}

TCalendarFinder::~TCalendarFinder() {
    // The job sends through the transport: it goes first.
    Stop();
}

void TCalendarFinder::Find(const TDavAccount& account) {
    Stop();
    transport_ = std::make_unique<TDavTransport>(account);
    auto* job = new TDavDiscoveryJob(*transport_, this);
    job_ = job;
    connect(job, &TDavJob::finished, this, [this, job] { DiscoveryFinished(job); });
    job->Start();
}

void TCalendarFinder::DiscoveryFinished(TDavDiscoveryJob* job) {
    // Comes before any signal: a slot may then start another search or call Forget without
    // deleting this job in the middle of its own signal. The job stays readable below, as
    // deleteLater waits for the event loop.
    EndJob(job);
    if (job->Failed()) {
        const TDavReply& error = job->Error();
        if (error.status == 401)
            return emit failed(QStringLiteral("The server refused the user name or the password."));
        if (error.failure == TDavFailure::UntrustedCertificate)
            return emit certificateUntrusted(error.fingerprint);
        return emit failed(error.message);
    }
    home_ = job->HomeSet();
    calendars_ = job->Calendars();
    emit calendarsFound();
}

void TCalendarFinder::MakeCalendar(const QString& name) {
    if (Busy() || !CanMakeCalendars())
        return emit failed(QStringLiteral("Find the calendars first."));
    // The tab's colour is never painted, so the calendar takes the
    // server's own.
    auto* job = new TDavMakeCalendarJob(*transport_, home_, name, QString(), this);
    job_ = job;
    connect(job, &TDavJob::finished, this, [this, job, name] {
        EndJob(job);
        if (job->Failed())
            return emit failed(job->Error().message);
        const TDavCalendarInfo made{job->Calendar(), name, {}, false, {}, {}};
        calendars_.append(made);
        emit calendarMade(made);
    });
    job->Start();
}

void TCalendarFinder::EndJob(TDavJob* job) {
    job_ = nullptr;
    job->deleteLater();
}

void TCalendarFinder::Stop() {
    // Deleting the job outright ends its connections, so no finished signal can arrive. With no
    // job this deletes null, which does nothing.
    delete job_.data();
    job_ = nullptr;
}

void TCalendarFinder::Forget() {
    Stop();
    transport_.reset();
    home_ = QUrl();
    calendars_.clear();
}
