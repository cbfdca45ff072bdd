#include "sync/DavTransport.h"

#include "sync/SyncLog.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <algorithm>
#include <memory>

namespace {

bool IsLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray BasicCredentials(const TDavAccount& account) {
    return "Basic " + (account.user + QLatin1Char(':') + account.password).toUtf8().toBase64();
}

qint64 HeaderBytes(const QList<QNetworkReply::RawHeaderPair>& headers) {
    qint64 bytes = 0;
    for (const auto& [name, value] : headers)
        bytes += name.size() + value.size() + 4;
    return bytes;
}

constexpr int kServiceUnavailable = 503;
constexpr int kTooManyRequests = 429;
// Beyond any pause of the sync; keeps the milliseconds far from overflow.
constexpr qint64 kLongestRetryAfterSeconds = 24 * 60 * 60;

QString NetworkMessage(const QUrl& url, QNetworkReply* reply, bool answering) {
    if (answering)
        return QStringLiteral("The connection to the server %1 broke off during its answer: %2")
            .arg(url.host(), reply->errorString());
    return QStringLiteral("The server %1 could not be reached: %2")
        .arg(url.host(), reply->errorString());
}

} // namespace

bool TDavReply::Succeeded() const {
    return failure == TDavFailure::None &&
           (status == 200 || status == 201 || status == 204 || status == 207);
}

TDavTransport::TDavTransport(TDavAccount account, QObject* parent)
    : QObject(parent), account_(std::move(account)) {
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_.setAutoDeleteReplies(false);
}

QString TDavTransport::RefusalOf(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme != QLatin1String("http"))
        return QStringLiteral("The server address must start with https:// (or http://).");
    if (IsLoopback(url.host()) || account_.plainHttpAccepted)
        return {};
    return QStringLiteral("The server %1 is reached over plain http: the password would travel "
                          "readable. Use https, or accept the warning first.")
        .arg(url.host());
}

bool TDavTransport::RedirectAllowed(const QUrl& from, const QUrl& to) {
    if (!to.isValid() || to.scheme().isEmpty())
        return false;
    const bool fromSecure = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool toSecure = to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (fromSecure && !toSecure)
        return false;
    // Another host gets the password only over TLS.
    return toSecure || to.host() == from.host();
}

void TDavTransport::Send(const TDavRequest& request, QObject* context, TDone done) {
    auto result = std::make_shared<TDavReply>();
    const QString refusal = RefusalOf(request.url);
    if (!refusal.isEmpty()) {
        result->failure = TDavFailure::InsecureAddress;
        result->message = refusal;
        qCDebug(SyncTrace).noquote() << request.method << "not sent:" << refusal;
        QMetaObject::invokeMethod(
            context, [result, done] { done(*result); }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest message(request.url);
    message.setTransferTimeout(account_.timeoutMs);
    message.setRawHeader("Authorization", BasicCredentials(account_));
    message.setRawHeader("User-Agent", "Tasklume");
    if (!request.contentType.isEmpty())
        message.setHeader(QNetworkRequest::ContentTypeHeader, request.contentType);
    for (const auto& [name, value] : request.headers)
        message.setRawHeader(name, value);
    ++requests_;
    bytesSent_ += request.body.size() + request.method.size() + request.url.toEncoded().size();
    for (const QByteArray& name : message.rawHeaderList())
        bytesSent_ += name.size() + message.rawHeader(name).size() + 4;

    QNetworkReply* reply = network_.sendCustomRequest(message, request.method, request.body);
    QElapsedTimer timer;
    timer.start();
    const QByteArray pinned = account_.pinnedCertificate.toLower();
    const qint64 limit = request.maxBytes;
    connect(reply, &QNetworkReply::sslErrors, reply,
            [reply, result, pinned](const QList<QSslError>& errors) {
                const QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
                const QByteArray fingerprint =
                    certificate.digest(QCryptographicHash::Sha256).toHex();
                if (!pinned.isEmpty() && fingerprint == pinned) {
                    reply->ignoreSslErrors(errors);
                    return;
                }
                result->failure = TDavFailure::UntrustedCertificate;
                result->fingerprint = fingerprint;
                result->message =
                    QStringLiteral("The certificate of %1 is not trusted (%2). Its SHA-256 "
                                   "fingerprint is %3; trust it only if that is your "
                                   "server's.")
                        .arg(reply->url().host(), errors.value(0).errorString(),
                             QString::fromLatin1(fingerprint));
            });
    // Refused as soon as its announced length or what has come is too much.
    const auto refuseIfLarger = [reply, result, limit](qint64 size) {
        if (size <= limit)
            return;
        result->failure = TDavFailure::TooLarge;
        result->message = QStringLiteral("The answer of %1 is larger than %2 MiB; it was not read.")
                              .arg(reply->url().host())
                              .arg(double(limit) / (1024 * 1024));
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseIfLarger] {
        refuseIfLarger(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [refuseIfLarger](qint64 received, qint64 total) {
                refuseIfLarger(std::max(received, total));
            });
    QPointer<QObject> guard(context);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, result, done, guard, method = request.method, timer] {
                Trace(method, reply, *result, timer.elapsed());
                if (guard)
                    Finish(reply, *result, done);
                reply->deleteLater();
            });
}

void TDavTransport::Trace(const QByteArray& method, QNetworkReply* reply, const TDavReply& result,
                          qint64 elapsedMs) {
    // The address and the status only: the headers carry the password.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(SyncTrace).noquote() << method << reply->url().toDisplayString(QUrl::RemoveUserInfo)
                                 << "->"
                                 << (status ? QString::number(status) : reply->errorString())
                                 << "in" << elapsedMs << "ms"
                                 << (result.failure != TDavFailure::None ? result.message
                                                                         : QString());
}

void TDavTransport::Finish(QNetworkReply* reply, TDavReply& result, const TDone& done) {
    bytesReceived_ += HeaderBytes(reply->rawHeaderPairs());
    if (result.failure == TDavFailure::None) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        // An answer cut off by a broken or silent connection is no answer,
        // whatever status its head carried.
        const bool connectionFailed = error >= QNetworkReply::ConnectionRefusedError &&
                                      error <= QNetworkReply::UnknownNetworkError;
        if ((result.status == 0 && error != QNetworkReply::NoError) || connectionFailed) {
            const bool timedOut = error == QNetworkReply::OperationCanceledError ||
                                  error == QNetworkReply::TimeoutError;
            result.failure = timedOut ? TDavFailure::Timeout : TDavFailure::Network;
            result.message = timedOut ? QStringLiteral("The server %1 did not answer in time.")
                                            .arg(reply->url().host())
                                      : NetworkMessage(reply->url(), reply, result.status != 0);
            result.status = 0;
        } else {
            result.body = reply->readAll();
            bytesReceived_ += result.body.size();
            result.etag = reply->rawHeader("ETag");
            const QByteArray location = reply->rawHeader("Location");
            if (!location.isEmpty())
                result.location = reply->url().resolved(QUrl::fromEncoded(location));
            if (result.status == kServiceUnavailable || result.status == kTooManyRequests)
                result.retryAfterMs = DavRetryAfterMs(reply->rawHeader("Retry-After"),
                                                      QDateTime::currentDateTimeUtc());
        }
    }
    done(result);
}

namespace {

// An HTTP date: the form servers send today, and the two older ones a
// recipient must still read.
QDateTime HttpDate(const QByteArray& text) {
    const QString simplified = QString::fromLatin1(text).simplified();
    const QLocale english = QLocale::c();
    for (const char* form : {"ddd, dd MMM yyyy HH:mm:ss 'GMT'", "dddd, dd-MMM-yy HH:mm:ss 'GMT'",
                             "ddd MMM d HH:mm:ss yyyy"}) {
        QDateTime date = english.toDateTime(simplified, QString::fromLatin1(form));
        if (!date.isValid())
            continue;
        date.setTimeSpec(Qt::UTC);
        // A two-digit year of the older form means the nearest one.
        if (date.date().year() < 1970)
            date = date.addYears(100);
        return date;
    }
    return {};
}

} // namespace

qint64 DavRetryAfterMs(const QByteArray& header, const QDateTime& now) {
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return 0;
    bool isNumber = false;
    const qint64 seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return std::clamp<qint64>(seconds, 0, kLongestRetryAfterSeconds) * 1000;
    const QDateTime date = HttpDate(text);
    if (!date.isValid())
        return 0;
    return std::clamp<qint64>(now.msecsTo(date), 0, kLongestRetryAfterSeconds * 1000);
}

QString DavPathSegment(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl DavResolveHref(const QUrl& collection, const QString& href) {
    const QUrl resolved = collection.resolved(QUrl(href, QUrl::StrictMode));
    if (!resolved.isValid() || resolved.scheme() != collection.scheme() ||
        resolved.host().compare(collection.host(), Qt::CaseInsensitive) != 0 ||
        resolved.port() != collection.port())
        return {};
    return resolved;
}

QString DavHrefKey(const QUrl& url) {
    return url.path(QUrl::FullyDecoded);
}
