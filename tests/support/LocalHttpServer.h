#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// One request as the server received it. Header names are in lower case.
struct TRecordedRequest {
    QByteArray method;
    QByteArray target;
    QHash<QByteArray, QByteArray> headers;
};

// A small HTTP/1.1 server on 127.0.0.1 (or another address of this
// machine) for tests of the program's web requests. It runs on the thread
// that made it, so that thread must process events (QTest::qWaitFor does)
// while a request is under way. Every request is recorded and answered the
// way the test chose last.
class TLocalHttpServer final : public QObject {
    Q_OBJECT

public:
    explicit TLocalHttpServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost));
    ~TLocalHttpServer() override;
    TLocalHttpServer(const TLocalHttpServer&) = delete;
    TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

    // "<address>:<port>", as the web site setting names a host.
    QString Host() const;
    // A host whose port nothing listens on: connections are refused.
    static QString ClosedHost();

    // Answers with `status`, `headers` (whole lines without their end, as
    // "Retry-After: 120") and `body`, then closes the connection.
    void Respond(int status, const QByteArray& body, const QList<QByteArray>& headers = {});
    // Reads the request and never answers.
    void StaySilent();
    // Sends the head of an answer of `announcedLength` bytes and `start`
    // of its body, then sends nothing more while keeping the connection.
    void StallInBody(const QByteArray& start, qint64 announcedLength);

    int RequestCount() const { return int(requests_.size()); }
    const QList<TRecordedRequest>& Requests() const { return requests_; }

private:
    enum class Behaviour { Respond, Silent, Stall };

    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<TRecordedRequest> requests_;
    Behaviour behaviour_ = Behaviour::Respond;
    int status_ = 200;
    QByteArray body_;
    QList<QByteArray> headers_;
    qint64 announcedLength_ = 0;
};
