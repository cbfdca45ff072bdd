#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The real CalDAV servers the sync tests run against, each Debian's own.
enum class TCalDavServerKind { Radicale, Xandikos };

inline constexpr TCalDavServerKind kCalDavServerKinds[] = {TCalDavServerKind::Radicale,
                                                           TCalDavServerKind::Xandikos};

// "Radicale" or "Xandikos": the end of a parameterised test's name.
std::string CalDavServerName(TCalDavServerKind kind);
std::string CalDavServerTestName(const testing::TestParamInfo<TCalDavServerKind>& info);
void PrintTo(TCalDavServerKind kind, std::ostream* out);

// A real CalDAV server run as a child process on 127.0.0.1 on a free port,
// with a private storage folder in memory and one user. Tests see it
// through this interface only, so that one test runs against each kind.
class TCalDavTestServer {
public:
    static constexpr const char* kUser = "tester";
    static constexpr const char* kPassword = "s3cret pass";

    // Whether the server and python3-caldav (the second client) are
    // installed; tests skip otherwise. Asked once per kind and run.
    static bool Available(TCalDavServerKind kind);
    // A server of that kind over plain http, started.
    static std::unique_ptr<TCalDavTestServer> Make(TCalDavServerKind kind);

    virtual ~TCalDavTestServer();
    TCalDavTestServer(const TCalDavTestServer&) = delete;
    TCalDavTestServer& operator=(const TCalDavTestServer&) = delete;

    TCalDavServerKind Kind() const { return kind_; }
    bool Started() const { return started_; }
    const QString& Failure() const { return failure_; }
    QUrl Root() const;
    // The user's calendar home, where new calendars go; ends in a slash.
    virtual QUrl CalendarHome() const = 0;
    // The address of a calendar of the user, ending in a slash.
    QUrl CalendarUrl(const QString& name) const;
    // The certificate's file, for a client to trust it; empty without TLS.
    virtual QString CertificatePath() const { return {}; }
    // Stops the server, as a server that went away; Restart() brings it back
    // on the same port with the same storage.
    void Stop();
    bool Restart();

protected:
    TCalDavTestServer(TCalDavServerKind kind, bool tls);
    // For the constructor of a kind, once its files are in place: starts
    // the server on a free port, on another one when a server of another
    // test took that port first.
    void StartOnFreePort();
    // Writes what the server reads at start for the port chosen.
    virtual void WriteConfig() const {}
    virtual QString Program() const = 0;
    virtual QStringList Arguments() const = 0;

    QString FolderPath() const { return folder_.path(); }
    quint16 Port() const { return port_; }
    QString failure_;

private:
    // Starts the server and waits until it listens; false when it failed or
    // another program holds the port.
    bool Launch();

    TCalDavServerKind kind_;
    bool tls_;
    QTemporaryDir folder_;
    quint16 port_ = 0;
    QProcess process_;
    bool started_ = false;
};

// Runs tests/sync/caldav_peer.py (python3-caldav, another device) with these
// arguments against the server, `input` on its standard input; gives its
// output. A failure fails the test.
QByteArray RunPeer(const TCalDavTestServer& server, const QStringList& arguments,
                   const QByteArray& input = {});

// For a test's SetUp: skips the test where the server is not installed,
// fails it where the server did not start, and otherwise makes a task
// calendar of that name and gives its address. Look at IsSkipped() and
// HasFatalFailure() after it.
QUrl MakeTestCalendar(const TCalDavTestServer& server, const QString& name);
