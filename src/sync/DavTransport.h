#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

// What Tasklume needs to reach one CalDAV account. The password comes from
// the secret store and is never written anywhere by this layer.
struct TDavAccount {
    QUrl server;
    QString user;
    QString password;
    // The SHA-256 fingerprint (hex) of the one certificate the user chose to
    // trust although the system's certificates do not vouch for it.
    QByteArray pinnedCertificate;
    // The user accepted that over plain HTTP to a host other than this
    // computer the password travels readable.
    bool plainHttpAccepted = false;
    // Longest silence of the server within one request.
    int timeoutMs = 30000;
};

enum class TDavFailure {
    None,
    Network,              // not reachable, connection lost
    Timeout,              // the server stopped answering
    TooLarge,             // the answer passed its size limit
    UntrustedCertificate, // see TDavReply::fingerprint
    InsecureAddress,      // plain HTTP that the user did not accept
    BadAnswer,            // an answer we cannot read
};

struct TDavRequest {
    static constexpr qint64 kMaxItemBytes = 1024 * 1024;
    static constexpr qint64 kMaxMultistatusBytes = 64 * 1024 * 1024;

    QByteArray method;
    QUrl url;
    QByteArray body;
    QByteArray contentType; // for a body
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 maxBytes = kMaxMultistatusBytes;
};

struct TDavReply {
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QUrl location; // of a redirect, resolved
    TDavFailure failure = TDavFailure::None;
    QString message;        // for the user; names the address and the reason
    QByteArray fingerprint; // of a certificate that failed, SHA-256 in hex
    // How long a server that answered 503 or 429 asked to be left alone
    // (its Retry-After, in seconds or as a date); 0 when it did not say.
    qint64 retryAfterMs = 0;

    // 200, 201, 204 and 207 are success: servers answer an update with any.
    bool Succeeded() const;
    // A failure of the connection rather than an answer of the server.
    bool Failed() const { return failure != TDavFailure::None; }
};

// Sends the requests of one account: Basic authentication, TLS checked
// against the system's certificates or the pinned one, plain HTTP only
// where allowed, a time limit on every request and a size limit on every
// answer. Redirects are not followed here: the caller decides (see
// RedirectAllowed).
class TDavTransport final : public QObject {
    Q_OBJECT

public:
    using TDone = std::function<void(const TDavReply&)>;

    explicit TDavTransport(TDavAccount account, QObject* parent = nullptr);

    const TDavAccount& Account() const { return account_; }
    // Calls `done` once, on this thread, unless `context` is gone first.
    void Send(const TDavRequest& request, QObject* context, TDone done);

    // Why the program may not send the password to `url`; empty when it may.
    QString RefusalOf(const QUrl& url) const;
    // Whether a redirect from `from` to `to` may be followed.
    static bool RedirectAllowed(const QUrl& from, const QUrl& to);

    // Counters for the cost of a run.
    int RequestCount() const { return requests_; }
    qint64 BytesSent() const { return bytesSent_; }
    qint64 BytesReceived() const { return bytesReceived_; }

private:
    void Finish(QNetworkReply* reply, TDavReply& result, const TDone& done);
    static void Trace(const QByteArray& method, QNetworkReply* reply, const TDavReply& result,
                      qint64 elapsedMs);

    TDavAccount account_;
    QNetworkAccessManager network_;
    int requests_ = 0;
    qint64 bytesSent_ = 0;
    qint64 bytesReceived_ = 0;
};

// The delay a Retry-After header asks for, received at `now`: a number of
// seconds or an HTTP date; 0 for a date already past or a text that is
// neither.
qint64 DavRetryAfterMs(const QByteArray& header, const QDateTime& now);

// Percent-encodes a text for a path segment: user text never reaches a URL
// as it is.
QString DavPathSegment(const QString& text);
// The address of an href the server sent, against the collection it came
// from; empty when it leaves that server.
QUrl DavResolveHref(const QUrl& collection, const QString& href);
// The form in which two hrefs are compared: the decoded path.
QString DavHrefKey(const QUrl& url);
