#include "support/LocalHttpServer.h"

#include <QTcpSocket>

namespace {

QByteArray ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray Head(int status, qint64 length, const QList<QByteArray>& headers = {}) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
        "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(length) +
        "\r\nConnection: close\r\n";
    for (const QByteArray& header : headers)
        head += header + "\r\n";
    return head + "\r\n";
}

} // namespace

TLocalHttpServer::TLocalHttpServer(const QHostAddress& address) {
    server_.listen(address);
    connect(&server_, &QTcpServer::newConnection, this, &TLocalHttpServer::Accept);
}

TLocalHttpServer::~TLocalHttpServer() {
    // Closed here, while the record of what they sent still exists: a
    // socket reports its disconnection as it goes.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
}

QString TLocalHttpServer::Host() const {
    const QHostAddress address = server_.serverAddress();
    const QString name = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                             : address.toString();
    return name + QLatin1Char(':') + QString::number(server_.serverPort());
}

QString TLocalHttpServer::ClosedHost() {
    // A port just given up by a listener is free, and nothing else of the
    // test takes it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

void TLocalHttpServer::Respond(int status, const QByteArray& body,
                               const QList<QByteArray>& headers) {
    behaviour_ = Behaviour::Respond;
    status_ = status;
    body_ = body;
    headers_ = headers;
}

void TLocalHttpServer::StaySilent() {
    behaviour_ = Behaviour::Silent;
}

void TLocalHttpServer::StallInBody(const QByteArray& start, qint64 announcedLength) {
    behaviour_ = Behaviour::Stall;
    status_ = 200;
    body_ = start;
    announcedLength_ = announcedLength;
}

void TLocalHttpServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        pending_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void TLocalHttpServer::Read(QTcpSocket* socket) {
    const auto buffer = pending_.find(socket);
    if (buffer == pending_.end())
        return;
    buffer->append(socket->readAll());
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    pending_.erase(buffer);

    TRecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    requests_.append(request);
    Answer(socket);
}

void TLocalHttpServer::Answer(QTcpSocket* socket) {
    switch (behaviour_) {
    case Behaviour::Silent:
        return;
    case Behaviour::Stall:
        socket->write(Head(status_, announcedLength_) + body_);
        return;
    case Behaviour::Respond:
        socket->write(Head(status_, body_.size(), headers_) + body_);
        socket->disconnectFromHost();
        return;
    }
}
