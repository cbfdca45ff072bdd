#include "sync/DavJob.h"

#include <QFutureWatcher>
#include <QXmlStreamWriter>
#include <QtConcurrent/QtConcurrentRun>

TDavJob::TDavJob(TDavTransport& transport, QObject* parent)
    : QObject(parent), transport_(transport) {}

void TDavJob::Send(const TDavRequest& request, std::function<void(const TDavReply&)> done) {
    transport_.Send(request, this, std::move(done));
}

void TDavJob::ParseMultistatus(const TDavReply& reply, std::function<void(TDavMultistatus)> done) {
    auto* watcher = new QFutureWatcher<TDavMultistatus>(this);
    connect(watcher, &QFutureWatcher<TDavMultistatus>::finished, this, [this, watcher, done] {
        TDavMultistatus result = watcher->result();
        watcher->deleteLater();
        if (!result.error.isEmpty())
            return Fail(result.error);
        done(std::move(result));
    });
    watcher->setFuture(QtConcurrent::run(&DavXml::ParseMultistatus, reply.body));
}

void TDavJob::Succeed() {
    emit finished();
}

void TDavJob::Fail(const TDavReply& reply) {
    error_ = reply;
    if (error_.message.isEmpty())
        error_.message = QStringLiteral("The server answered %1.").arg(reply.status);
    emit finished();
}

void TDavJob::Fail(const QString& message) {
    error_ = TDavReply{};
    error_.failure = TDavFailure::BadAnswer;
    error_.message = message;
    emit finished();
}

void TDavJob::FailWithStatus(const TDavReply& reply, const QString& operation) {
    if (reply.Failed())
        return Fail(reply);
    TDavReply failure = reply;
    failure.message =
        QStringLiteral("%1 failed: the server answered %2.").arg(operation).arg(reply.status);
    Fail(failure);
}

namespace DavBody {

QByteArray Propfind(const QStringList& properties) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(DavXml::kDav, QStringLiteral("d"));
    xml.writeStartElement(DavXml::kDav, QStringLiteral("propfind"));
    xml.writeStartElement(DavXml::kDav, QStringLiteral("prop"));
    for (const QString& property : properties) {
        const qsizetype close = property.indexOf(QLatin1Char('}'));
        xml.writeEmptyElement(property.mid(1, close - 1), property.mid(close + 1));
    }
    xml.writeEndDocument();
    return body;
}

QList<QPair<QByteArray, QByteArray>> Depth(int depth) {
    return {{"Depth", QByteArray::number(depth)}};
}

} // namespace DavBody

void TDavJob::StartObjectReport(QXmlStreamWriter& xml, const QString& report) {
    using DavXml::kCalDav;
    using DavXml::kDav;
    xml.writeStartDocument();
    xml.writeNamespace(kDav, QStringLiteral("d"));
    xml.writeNamespace(kCalDav, QStringLiteral("c"));
    xml.writeStartElement(kCalDav, report);
    xml.writeStartElement(kDav, QStringLiteral("prop"));
    xml.writeEmptyElement(kDav, QStringLiteral("getetag"));
    xml.writeEmptyElement(kCalDav, QStringLiteral("calendar-data"));
    xml.writeEndElement();
}
