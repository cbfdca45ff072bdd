#pragma once

#include "sync/DavMultistatus.h"
#include "sync/DavTransport.h"

#include <QObject>
#include <functional>

// What every CalDAV operation shares: the transport it sends through, its
// one `finished` signal and the failure that ended it, if any.
class TDavJob : public QObject {
    Q_OBJECT

public:
    explicit TDavJob(TDavTransport& transport, QObject* parent = nullptr);

    bool Failed() const { return error_.Failed() || !error_.message.isEmpty(); }
    // The failure, with a message for the user; a certificate that failed
    // carries its fingerprint.
    const TDavReply& Error() const { return error_; }

signals:
    void finished();

protected:
    TDavTransport& Transport() const { return transport_; }
    void Send(const TDavRequest& request, std::function<void(const TDavReply&)> done);
    // Reads a multistatus answer on a worker thread, then calls `done` here.
    void ParseMultistatus(const TDavReply& reply, std::function<void(TDavMultistatus)> done);

    void Succeed();
    void Fail(const TDavReply& reply);
    void Fail(const QString& message);
    // Ends with the server's status in words, naming the operation.
    void FailWithStatus(const TDavReply& reply, const QString& operation);

private:
    TDavTransport& transport_;
    TDavReply error_;
};

namespace DavBody {
// A PROPFIND body asking for these properties ("{ns}local" names).
QByteArray Propfind(const QStringList& properties);
// The headers of a request with a Depth.
QList<QPair<QByteArray, QByteArray>> Depth(int depth);
inline const QByteArray kXml = "application/xml; charset=utf-8";
} // namespace DavBody
