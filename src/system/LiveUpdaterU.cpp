#include "system/LiveUpdaterU.h"

#include "util/Error.h"
#include "util/IniFile.h"
#include "util/TempFiles.h"
#include "util/UpdateAnnouncement.h"
#include "util/WebSiteAddress.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>
#include <exception>
#include <memory>

namespace {

// The user agent the maker's web site has always seen from this program.
constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 5.0; Windows XP)";
constexpr char kUpdateFilePath[] = "/Tasklume/updates.ini";
// A moved file may be followed on the same site, but not far.
constexpr int kMaxRedirects = 5;

// Whether a finished transfer delivered a whole body. An HTTP error page
// counts: its body is written like any other and reads as no update.
bool DeliveredBody(const QNetworkReply& reply) {
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return true;
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    // The content and server error groups stand for the status codes
    // 4xx and 5xx; the others (connection, proxy, protocol) are failures.
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

} // namespace

TLiveUpdater::TLiveUpdater(int transferTimeoutMilliseconds)
    : transferTimeoutMilliseconds_(transferTimeoutMilliseconds) {}

TLiveUpdater::~TLiveUpdater() {
    Stop();
    wait();
}

void TLiveUpdater::RequestCheck(const QString& host) {
    if (!IsWebSiteHost(host))
        return;
    const QMutexLocker lock(&mutex_);
    requestedHost_ = host;
    checkRequested_ = true;
    wake_.wakeAll();
}

void TLiveUpdater::Stop() {
    {
        const QMutexLocker lock(&mutex_);
        stopRequested_ = true;
        wake_.wakeAll();
    }
    // Ends the event loop of a transfer in progress, and keeps any later
    // one from starting, so a silent server cannot hold up the end.
    quit();
}

void TLiveUpdater::run() {
    // Made here so that it and its transfers belong to this thread.
    QNetworkAccessManager network;
    // Directly, whatever proxy the environment names: the check must
    // reach the maker's site itself.
    network.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    while (!Stopping() && !Found()) {
        const std::optional<QString> host = TakeRequest();
        if (!host)
            continue;
        try {
            Check(network, *host);
        } catch (const std::exception&) {
            // Nothing of the check is reported; the next request may fare
            // better.
        }
        // Only now: the temporary file is gone and Found() is final.
        checkRequested_ = false;
    }
}

std::optional<QString> TLiveUpdater::TakeRequest() {
    const QMutexLocker lock(&mutex_);
    // Both flags change under the mutex and wake the worker, so it sleeps
    // without a timeout: an idle worker costs nothing.
    while (!checkRequested_ && !Stopping())
        wake_.wait(&mutex_);
    if (Stopping())
        return std::nullopt;
    return requestedHost_;
}

void TLiveUpdater::Check(QNetworkAccessManager& network, const QString& host) {
    const QString address = WebSiteAddress(host, QLatin1String(kUpdateFilePath));
    if (address.isEmpty())
        return;
    QFile file;
    QString path;
    try {
        path = CreateExclusiveTempFile(QString(), file);
    } catch (const TError&) {
        // Without a temporary folder to write to no check can succeed.
        Stop();
        return;
    }
    const auto removeFile = qScopeGuard([&] {
        file.close();
        QFile::remove(path);
    });
    if (!DownloadFile(network, address, file) || Stopping())
        return;
    file.close();
    TUpdateAnnouncement announcement = TUpdateAnnouncement::FromIni(TIniFile::FromFile(path));
    if (!announcement.IsNewer())
        return;
    features_ = std::move(announcement.Features);
    found_.store(true, std::memory_order_release);
    emit updateFound();
}

bool TLiveUpdater::DownloadFile(QNetworkAccessManager& network, const QString& address,
                                QFileDevice& file) {
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgent));
    request.setTransferTimeout(transferTimeoutMilliseconds_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    const std::unique_ptr<QNetworkReply> reply(network.get(request));

    qint64 received = 0;
    bool failed = false;
    // Writes what has arrived; abandons the transfer once it grows too
    // large or the file cannot take it.
    const auto take = [&] {
        const QByteArray bytes = reply->readAll();
        received += bytes.size();
        if (received > MaxDownloadSize || file.write(bytes) != bytes.size()) {
            failed = true;
            reply->abort();
        }
    };
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!failed)
            take();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished() && !Stopping())
        loop.exec();
    if (!reply->isFinished()) {
        // Stop() ended the loop.
        reply->abort();
        return false;
    }
    if (!failed)
        take();
    return !failed && DeliveredBody(*reply) && file.flush();
}
