#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// A real Radicale (Debian's, run by Debian's python3) on 127.0.0.1 on a free
// port, with a private storage folder and one htpasswd user. Over TLS it
// serves a self-signed certificate made for it with openssl.
class TRadicaleServer final {
public:
    static constexpr const char* kUser = "tester";
    static constexpr const char* kPassword = "s3cret pass";

    // Whether Radicale and its python are installed; tests skip otherwise.
    static bool Available();

    explicit TRadicaleServer(bool tls = false, const QByteArray& rights = {});
    ~TRadicaleServer();
    TRadicaleServer(const TRadicaleServer&) = delete;
    TRadicaleServer& operator=(const TRadicaleServer&) = delete;

    bool Started() const { return started_; }
    const QString& Failure() const { return failure_; }
    QUrl Root() const;
    // The address of a calendar of the user, ending in a slash.
    QUrl CalendarUrl(const QString& name) const;
    // SHA-256 of the certificate, hex, as the program reports it.
    QByteArray CertificateFingerprint() const;
    // The certificate's file, for a client to trust it; empty without TLS.
    QString CertificatePath() const;
    // Stops the server, as a server that went away; Restart() brings it back
    // on the same port with the same storage.
    void Stop();
    bool Restart();

private:
    static QString PrivateFolderTemplate();
    void WriteConfig() const;
    // Starts Radicale and waits until it listens; false when it failed or
    // another program holds the port.
    bool Launch();
    bool MakeCertificate();

    QTemporaryDir folder_{PrivateFolderTemplate()};

    bool tls_;
    bool ownRights_;
    quint16 port_ = 0;
    QProcess process_;
    bool started_ = false;
    QString failure_;
};

// Runs tests/sync/caldav_peer.py (python3-caldav, another device) with these
// arguments against the server, `input` on its standard input; gives its
// output. A failure fails the test.
QByteArray RunPeer(const TRadicaleServer& server, const QStringList& arguments,
                   const QByteArray& input = {});

// For a test's SetUp: skips the test where Radicale is not installed, fails
// it where the server did not start, and otherwise makes a task calendar of
// that name and gives its address. Look at IsSkipped() and
// HasFatalFailure() after it.
QUrl MakeTestCalendar(const TRadicaleServer& server, const QString& name);
