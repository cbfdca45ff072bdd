#include "sync/DavMakeCalendarJob.h"

#include <QUuid>
#include <QXmlStreamWriter>

TDavMakeCalendarJob::TDavMakeCalendarJob(TDavTransport& transport, QUrl home, QString displayName,
                                         QString color, QObject* parent)
    : TDavJob(transport, parent), home_(std::move(home)), displayName_(std::move(displayName)),
      color_(std::move(color)) {}

QByteArray TDavMakeCalendarJob::Body(const QString& displayName, const QString& color) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(DavXml::kDav, QStringLiteral("d"));
    xml.writeNamespace(DavXml::kCalDav, QStringLiteral("c"));
    xml.writeNamespace(DavXml::kApple, QStringLiteral("a"));
    xml.writeStartElement(DavXml::kCalDav, QStringLiteral("mkcalendar"));
    xml.writeStartElement(DavXml::kDav, QStringLiteral("set"));
    xml.writeStartElement(DavXml::kDav, QStringLiteral("prop"));
    xml.writeTextElement(DavXml::kDav, QStringLiteral("displayname"), displayName);
    if (!color.isEmpty())
        xml.writeTextElement(DavXml::kApple, QStringLiteral("calendar-color"), color);
    xml.writeStartElement(DavXml::kCalDav, QStringLiteral("supported-calendar-component-set"));
    xml.writeEmptyElement(DavXml::kCalDav, QStringLiteral("comp"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("VTODO"));
    xml.writeEndDocument();
    return body;
}

void TDavMakeCalendarJob::Start() {
    QString base = home_.toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    calendar_ = QUrl(base).resolved(QUrl(name + QLatin1Char('/')));
    TDavRequest request{"MKCALENDAR",  calendar_, Body(displayName_, color_),
                        DavBody::kXml, {},        TDavRequest::kMaxItemBytes};
    Send(request, [this](const TDavReply& reply) {
        if (reply.status == 403 || reply.status == 405) {
            TDavReply refusal = reply;
            refusal.message = QStringLiteral("this server does not let Tasklume create calendars");
            return Fail(refusal);
        }
        if (!reply.Succeeded())
            return FailWithStatus(reply, QStringLiteral("Creating the calendar"));
        Succeed();
    });
}
