#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <optional>

class QFileDevice;
class QNetworkAccessManager;

// The update check: one worker thread for the whole run, created and
// started before the windows and destroyed after them, that asks the
// maker's web site whether a newer version exists so that a slow or absent
// network never holds up a window.
//
// The main window asks for a check with the web site's host; the worker
// picks the request up, fetches "/Tasklume/updates.ini" from that host into
// a temporary file, reads it and, when it announces a version newer than
// this one, keeps its feature lines, sets Found() and announces
// updateFound(). It then has nothing more to do and ends. Every failure
// (no network, an unknown host, an error page, a file too large or not an
// update file, a server that falls silent) ends the check silently and
// leaves the worker waiting for the next request; only a temporary folder
// that takes no file ends the worker, as no check could succeed.
//
// The transfer goes to the site directly, never through a proxy, and is
// cut off after MaxDownloadSize bytes or a transfer timeout of silence.
class TLiveUpdater final : public QThread {
    Q_OBJECT

public:
    // Larger answers are no update file: the transfer is abandoned.
    static constexpr qint64 MaxDownloadSize = 1024 * 1024;
    // A transfer that receives nothing for this long is abandoned.
    static constexpr int DefaultTransferTimeoutMilliseconds = 15'000;

    // Tests shorten or lengthen the transfer timeout.
    explicit TLiveUpdater(int transferTimeoutMilliseconds = DefaultTransferTimeoutMilliseconds);
    // Stops the worker, abandoning a transfer in progress, and waits for it.
    ~TLiveUpdater() override;
    TLiveUpdater(const TLiveUpdater&) = delete;
    TLiveUpdater& operator=(const TLiveUpdater&) = delete;

    // Asks for one check against `host` ("host" or "host:port", see
    // WebSiteAddress.h). A host that is empty or not a bare host is
    // refused and nothing is fetched. Any thread may call it.
    void RequestCheck(const QString& host);
    // Tells the worker to end and wakes it; a transfer in progress is
    // abandoned. Any thread may call it.
    void Stop();

    // Whether a check was asked for and is not over yet. A request made
    // while a check runs is answered by that check.
    bool CheckRequested() const { return checkRequested_.load(); }
    // Whether a newer version was found; once true it stays true.
    bool Found() const { return found_.load(std::memory_order_acquire); }
    // The feature lines of the newer version. Read them only after Found()
    // gave true: the worker completes the list before it sets the flag and
    // never touches it again.
    const QStringList& Features() const { return features_; }

signals:
    // Emitted by the worker once, right after Found() becomes true; a
    // receiver on another thread gets it queued.
    void updateFound();

protected:
    void run() override;

private:
    // Sleeps until a check is asked for or the worker is told to stop;
    // the requested host when a check is due, nothing when stopping.
    std::optional<QString> TakeRequest();
    void Check(QNetworkAccessManager& network, const QString& host);
    // Fetches `address` into `file`, which is open for writing; the body
    // is written as it comes, error pages included. False when the
    // transfer failed, was too large, timed out or was abandoned by Stop().
    bool DownloadFile(QNetworkAccessManager& network, const QString& address, QFileDevice& file);
    bool Stopping() const { return stopRequested_.load(); }

    const int transferTimeoutMilliseconds_;
    QMutex mutex_;
    QWaitCondition wake_;
    // Guarded by mutex_.
    QString requestedHost_;
    std::atomic<bool> checkRequested_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> found_{false};
    // Written by the worker only, before found_ is set.
    QStringList features_;
};
