/*
 * Runs a real CalDAV server as a child process for the sync tests and drives a Python client
 * against it. StartOnFreePort() picks a port, lets the server kind write its configuration for it,
 * and calls Launch(), which waits until the kernel's socket table shows the child itself listening
 * there. The outcome stays in started_ and failure_, which tests read after construction.
 * MakeTestCalendar() builds on this: it checks that the server is installed, then that it started,
 * and then creates the calendar through RunPeer().
 */
#include "CalDavTestServer.h"

#include "RadicaleServer.h"
#include "XandikosServer.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QThread>
#include <unistd.h>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

// Listening without a port number lets the kernel choose a free one. The probe closes on return,
// so the number is free only at that moment; StartOnFreePort() retries for that reason.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// The inode of the socket listening on 127.0.0.1:port, from the kernel's
// table; empty while nothing listens there.
QByteArray ListeningSocketInode(quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    constexpr int kLocalAddress = 1, kState = 3, kInode = 9;
    constexpr const char* kListening = "0A";
    for (const QByteArray& line : table.readAll().split('\n')) {
        // The columns are padded with runs of spaces, so they are collapsed before the split. The
        // size check below passes over the empty text after the last line break.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > kInode && fields[kLocalAddress] == local &&
            fields[kState] == kListening)
            return fields[kInode];
    }
    return {};
}

bool ProcessHoldsSocket(qint64 pid, const QByteArray& inode) {
    // readlink, not QFileInfo: Qt makes the link's text a path, and a
    // socket's is none.
    const QByteArray target = "socket:[" + inode + "]";
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    // QDir::System is needed to list links whose target is no existing file, as a socket's is not.
    for (const QString& name : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char text[64];
        const QByteArray path = descriptors.filePath(name).toLocal8Bit();
        // readlink adds no terminating zero, so the text is taken by its length.
        const ssize_t length = ::readlink(path.constData(), text, sizeof text);
        if (length > 0 && QByteArray(text, length) == target)
            return true;
    }
    return false;
}

// One missing module makes Python exit with an error code, so true means that the whole list can
// be imported. A missing interpreter ends in false too, because waitForFinished() fails.
bool PythonImports(const QString& modules) {
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import ") + modules});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Both servers write every object with fsync: in memory that costs nothing.
QString PrivateFolderTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return base + QStringLiteral("/tasklume-caldav-XXXXXX");
}

} // namespace

std::string CalDavServerName(TCalDavServerKind kind) {
    switch (kind) {
    case TCalDavServerKind::Radicale:
        return "Radicale";
    case TCalDavServerKind::Xandikos:
        return "Xandikos";
    }
    return "unknown";
}

std::string CalDavServerTestName(const testing::TestParamInfo<TCalDavServerKind>& info) {
    return CalDavServerName(info.param);
}

void PrintTo(TCalDavServerKind kind, std::ostream* out) {
    *out << CalDavServerName(kind);
}

bool TCalDavTestServer::Available(TCalDavServerKind kind) {
    // Python takes a while to start: each kind is asked once.
    static const bool radicale = PythonImports(QStringLiteral("radicale, caldav"));
    // Both probes run at the first call, whichever kind is asked for; later calls only read the
    // two results.
    static const bool xandikos = PythonImports(QStringLiteral("xandikos.web, caldav"));
    return kind == TCalDavServerKind::Radicale ? radicale : xandikos;
}

// The pointer is not null even when the server failed to start, so a caller must look at
// Started().
std::unique_ptr<TCalDavTestServer> TCalDavTestServer::Make(TCalDavServerKind kind) {
    if (kind == TCalDavServerKind::Xandikos)
        return std::make_unique<TXandikosServer>();
    return std::make_unique<TRadicaleServer>();
}

// The server cannot be started here: WriteConfig(), Program() and Arguments() belong to the
// derived class, which does not exist yet at this point.
TCalDavTestServer::TCalDavTestServer(TCalDavServerKind kind, bool tls)
    : kind_(kind), tls_(tls), folder_(PrivateFolderTemplate()) {}

// The child must have ended before folder_ is removed, because its storage lies in there.
TCalDavTestServer::~TCalDavTestServer() {
    Stop();
}

void TCalDavTestServer::StartOnFreePort() {
    if (!Available(kind_)) {
        failure_ = QString::fromStdString(CalDavServerName(kind_)) +
                   QStringLiteral(" or python3-caldav is not installed");
        return;
    }
    // Tests run side by side, each with its own server: a port that was free
    // a moment ago may be another server's by the time ours binds it.
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
        // The port comes first, as the configuration is written for it; a new attempt therefore
        // rewrites the configuration too.
        port_ = FreePort();
        WriteConfig();
        started_ = Launch();
    }
}

bool TCalDavTestServer::Launch() {
    const QString name = QString::fromStdString(CalDavServerName(kind_));
    // Into a file, not a pipe: Xandikos writes a line for each request, and
    // a full pipe would stop it while the test waits for something else.
    const QString log = FolderPath() + QStringLiteral("/server.log");
    QFile::remove(log);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(log);
    process_.start(Program(), Arguments());
    if (!process_.waitForStarted(10000)) {
        failure_ = name + QStringLiteral(" did not start: ") + process_.errorString();
        return false;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QByteArray listener = ListeningSocketInode(port_);
        if (!listener.isEmpty()) {
            // A listener alone proves nothing, since another test's server may have taken the
            // port. Only a socket held by our own child counts.
            if (ProcessHoldsSocket(process_.processId(), listener))
                return true;
            failure_ = QStringLiteral("port %1 belongs to another program").arg(port_);
            // Our child may still be running, and process_ cannot start again for the next attempt
            // until it has ended.
            Stop();
            return false;
        }
        if (process_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    process_.waitForFinished(100);
    QFile output(log);
    output.open(QIODevice::ReadOnly);
    failure_ = QStringLiteral("%1 did not listen on port %2: %3")
                   .arg(name)
                   .arg(port_)
                   .arg(QString::fromLocal8Bit(output.readAll().right(4000)));
    return false;
}

// A polite end first, a forced one after five seconds. started_ stays as it was, so Started()
// tells of the last launch, not of the present state.
void TCalDavTestServer::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Neither the port nor the configuration is renewed, so addresses that tests already hold stay
// valid.
bool TCalDavTestServer::Restart() {
    Stop();
    started_ = Launch();
    return started_;
}

QUrl TCalDavTestServer::Root() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? "https" : "http").arg(port_));
}

QUrl TCalDavTestServer::CalendarUrl(const QString& name) const {
    // The home must end in a slash: resolving "cal1/" against "/home/" gives "/home/cal1/", while
    // against "/home" it would replace the last part.
    return CalendarHome().resolved(QUrl(name + QLatin1Char('/')));
}

QByteArray RunPeer(const TCalDavTestServer& server, const QStringList& arguments,
                   const QByteArray& input) {
    QProcess peer;
    if (!server.CertificatePath().isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("REQUESTS_CA_BUNDLE"), server.CertificatePath());
        peer.setProcessEnvironment(environment);
    }
    peer.setProcessChannelMode(QProcess::SeparateChannels);
    peer.start(kPython, QStringList{SourceTreeFile(QStringLiteral("tests/sync/caldav_peer.py")),
                                    server.CalendarHome().toString(),
                                    QString::fromLatin1(TCalDavTestServer::kUser),
                                    QString::fromLatin1(TCalDavTestServer::kPassword)} +
                            arguments);
    peer.waitForStarted();
    peer.write(input);
    // Closing the channel gives the peer its end of input; without it a peer that reads to the end
    // would wait until the time limit.
    peer.closeWriteChannel();
    const bool ended = peer.waitForFinished(30000);
    const QByteArray errors = peer.readAllStandardError();
    EXPECT_TRUE(ended && peer.exitCode() == 0)
        << "caldav_peer.py " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
        << errors.toStdString();
    return peer.readAllStandardOutput();
}

QUrl MakeTestCalendar(const TCalDavTestServer& server, const QString& name) {
    if (!TCalDavTestServer::Available(server.Kind())) {
        // GTEST_SKIP and ASSERT_TRUE return from the function around them without a value, which
        // this one cannot do. The lambdas take that return, so the code after each must leave the
        // function itself.
        [&] {
            GTEST_SKIP() << CalDavServerName(server.Kind())
                         << " or python3-caldav is not installed (scripts/install-deps.sh test)";
        }();
        return {};
    }
    [&] {
        ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    }();
    if (!server.Started())
        return {};
    RunPeer(server, {QStringLiteral("mkcal"), name});
    return server.CalendarUrl(name);
}
