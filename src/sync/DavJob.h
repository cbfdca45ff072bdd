#pragma once

#include "sync/DavMultistatus.h"
#include "sync/DavTransport.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

class QXmlStreamWriter;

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
    // Reads a multistatus answer and turns it into what the job keeps with
    // `read`, both on a worker thread, then calls `done` here: a listing of
    // thousands of objects takes the window's thread no time. `read` must
    // use nothing of the job's.
    template <class Result>
    void ReadMultistatus(const TDavReply& reply, std::function<Result(const TDavMultistatus&)> read,
                         std::function<void(Result)> done);

    // Opens the body of the CalDAV REPORT `report` (calendar-multiget,
    // calendar-query) that asks for each object's ETag and text; the caller
    // writes what selects the objects and ends the document.
    static void StartObjectReport(QXmlStreamWriter& xml, const QString& report);

    void Succeed();
    void Fail(const TDavReply& reply);
    void Fail(const QString& message);
    // Ends with the server's status in words, naming the operation.
    void FailWithStatus(const TDavReply& reply, const QString& operation);

private:
    TDavTransport& transport_;
    TDavReply error_;
};

template <class Result>
void TDavJob::ReadMultistatus(const TDavReply& reply,
                              std::function<Result(const TDavMultistatus&)> read,
                              std::function<void(Result)> done) {
    struct TRead {
        QString error;
        Result result;
    };
    auto* watcher = new QFutureWatcher<TRead>(this);
    connect(watcher, &QFutureWatcher<TRead>::finished, this, [this, watcher, done] {
        TRead answer = watcher->result();
        watcher->deleteLater();
        if (!answer.error.isEmpty())
            return Fail(answer.error);
        done(std::move(answer.result));
    });
    watcher->setFuture(QtConcurrent::run([body = reply.body, read]() -> TRead {
        const TDavMultistatus answer = DavXml::ParseMultistatus(body);
        if (!answer.error.isEmpty())
            return {answer.error, {}};
        return {{}, read(answer)};
    }));
}

namespace DavBody {
// A PROPFIND body asking for these properties ("{ns}local" names).
QByteArray Propfind(const QStringList& properties);
// The headers of a request with a Depth.
QList<QPair<QByteArray, QByteArray>> Depth(int depth);
inline const QByteArray kXml = "application/xml; charset=utf-8";
} // namespace DavBody
