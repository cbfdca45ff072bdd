#include "sync/DavDiscoveryJob.h"

using DavXml::kCalDav;
using DavXml::kDav;
using DavXml::Name;

TDavDiscoveryJob::TDavDiscoveryJob(TDavTransport& transport, QObject* parent)
    : TDavJob(transport, parent) {}

void TDavDiscoveryJob::Start() {
    const QUrl server = Transport().Account().server;
    const QString path = server.path();
    if (path.isEmpty() || path == QLatin1String("/"))
        FindPrincipal(server.resolved(QUrl(QStringLiteral("/.well-known/caldav"))), 0, true);
    else
        FindPrincipal(server, 0, false);
}

QStringList TDavDiscoveryJob::CalendarProperties() {
    return {Name(kDav, "resourcetype"),
            Name(kDav, "displayname"),
            Name(DavXml::kApple, "calendar-color"),
            Name(kCalDav, "supported-calendar-component-set"),
            Name(kDav, "supported-report-set"),
            Name(DavXml::kCalendarServer, "getctag"),
            Name(kDav, "sync-token")};
}

void TDavDiscoveryJob::FindPrincipal(const QUrl& url, int redirects, bool fromWellKnown) {
    TDavRequest request{"PROPFIND",
                        url,
                        DavBody::Propfind({Name(kDav, "current-user-principal")}),
                        DavBody::kXml,
                        DavBody::Depth(0),
                        TDavRequest::kMaxItemBytes};
    Send(request, [=, this](const TDavReply& reply) {
        if (reply.status >= 300 && reply.status < 400 && redirects < kMaxRedirects) {
            if (!TDavTransport::RedirectAllowed(url, reply.location))
                return Fail(QStringLiteral("The server %1 sent Tasklume to %2, which it does not "
                                           "follow (from https to http, or to another host "
                                           "without https).")
                                .arg(url.host(), reply.location.toDisplayString()));
            return FindPrincipal(reply.location, redirects + 1, fromWellKnown);
        }
        if (fromWellKnown && !reply.Failed() && reply.status != 207)
            return FindPrincipal(Transport().Account().server, redirects, false);
        if (reply.status != 207)
            return FailWithStatus(reply,
                                  QStringLiteral("Finding the calendars of %1").arg(url.host()));
        ParseMultistatus(reply, [=, this](const TDavMultistatus& answer) {
            for (const TDavResponse& response : answer.responses)
                if (const TDavProperty* principal =
                        response.Find(Name(kDav, "current-user-principal")))
                    if (!principal->hrefs.isEmpty())
                        if (const QUrl resolved = DavResolveHref(url, principal->hrefs[0]);
                            resolved.isValid())
                            return FindHome(resolved);
            Fail(QStringLiteral("The server %1 names no principal for this user: is the address "
                                "that of a CalDAV server?")
                     .arg(url.host()));
        });
    });
}

void TDavDiscoveryJob::FindHome(const QUrl& principal) {
    TDavRequest request{
        "PROPFIND",    principal,         DavBody::Propfind({Name(kCalDav, "calendar-home-set")}),
        DavBody::kXml, DavBody::Depth(0), TDavRequest::kMaxItemBytes};
    Send(request, [=, this](const TDavReply& reply) {
        if (reply.status != 207)
            return FailWithStatus(reply, QStringLiteral("Finding the calendar home"));
        ParseMultistatus(reply, [=, this](const TDavMultistatus& answer) {
            for (const TDavResponse& response : answer.responses)
                if (const TDavProperty* home = response.Find(Name(kCalDav, "calendar-home-set")))
                    if (!home->hrefs.isEmpty())
                        if (home_ = DavResolveHref(principal, home->hrefs[0]); home_.isValid())
                            return ListCalendars();
            Fail(QStringLiteral("The server names no calendar home for this user."));
        });
    });
}

void TDavDiscoveryJob::ListCalendars() {
    TDavRequest request{"PROPFIND",
                        home_,
                        DavBody::Propfind(CalendarProperties()),
                        DavBody::kXml,
                        DavBody::Depth(1),
                        TDavRequest::kMaxMultistatusBytes};
    Send(request, [this](const TDavReply& reply) {
        if (reply.status != 207)
            return FailWithStatus(reply, QStringLiteral("Listing the calendars"));
        ParseMultistatus(reply, [this](const TDavMultistatus& answer) {
            for (const TDavResponse& response : answer.responses) {
                TDavCalendarInfo info;
                if (ReadCalendar(response, home_, info))
                    calendars_.append(info);
            }
            Succeed();
        });
    });
}

bool TDavDiscoveryJob::ReadCalendar(const TDavResponse& response, const QUrl& base,
                                    TDavCalendarInfo& info) {
    const TDavProperty* type = response.Find(Name(kDav, "resourcetype"));
    if (!type || !type->elements.contains(Name(kCalDav, "calendar")))
        return false;
    if (const TDavProperty* set =
            response.Find(Name(kCalDav, "supported-calendar-component-set"))) {
        const bool holdsTasks =
            std::any_of(set->components.begin(), set->components.end(), [](const QString& c) {
                return c.compare(QLatin1String("VTODO"), Qt::CaseInsensitive) == 0;
            });
        if (!holdsTasks)
            return false;
    }
    info.url = DavResolveHref(base, response.href);
    if (!info.url.isValid())
        return false;
    auto text = [&](const QString& name) {
        const TDavProperty* property = response.Find(name);
        return property ? property->text.trimmed() : QString();
    };
    info.displayName = text(Name(kDav, "displayname"));
    info.color = text(Name(DavXml::kApple, "calendar-color"));
    info.ctag = text(Name(DavXml::kCalendarServer, "getctag"));
    info.syncToken = text(Name(kDav, "sync-token"));
    const TDavProperty* reports = response.Find(Name(kDav, "supported-report-set"));
    info.syncCollection = reports && reports->elements.contains(Name(kDav, "sync-collection"));
    return true;
}
