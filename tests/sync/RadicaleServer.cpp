#include "RadicaleServer.h"

#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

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
    for (const QString& name : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char text[64];
        const QByteArray path = descriptors.filePath(name).toLocal8Bit();
        const ssize_t length = ::readlink(path.constData(), text, sizeof text);
        if (length > 0 && QByteArray(text, length) == target)
            return true;
    }
    return false;
}

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

bool TRadicaleServer::Available() {
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import radicale, caldav")});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

QString TRadicaleServer::PrivateFolderTemplate() {
    // Radicale writes every object with fsync: in memory that costs nothing.
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return base + QStringLiteral("/tasklume-radicale-XXXXXX");
}

TRadicaleServer::TRadicaleServer(bool tls, const QByteArray& rights)
    : tls_(tls), ownRights_(!rights.isEmpty()) {
    const QString root = folder_.path();
    WriteFile(root + QStringLiteral("/users"), QByteArray(kUser) + ':' + kPassword + '\n');
    if (ownRights_)
        WriteFile(root + QStringLiteral("/rights"), rights);
    if (tls_ && !MakeCertificate())
        return;
    // Tests run side by side, each with its own server: a port that was free
    // a moment ago may be another server's by the time ours binds it.
    for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
        port_ = FreePort();
        WriteConfig();
        started_ = Launch();
    }
}

void TRadicaleServer::WriteConfig() const {
    const QByteArray root = folder_.path().toUtf8();
    QByteArray config = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port_) + "\n";
    if (tls_)
        config += "ssl = True\ncertificate = " + root + "/cert.pem\nkey = " + root + "/key.pem\n";
    config += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + root +
              "/users\nhtpasswd_encryption = plain\ndelay = 0\n"
              "[storage]\nfilesystem_folder = " +
              root + "/collections\n";
    config += ownRights_ ? "[rights]\ntype = from_file\nfile = " + root + "/rights\n"
                         : QByteArray("[rights]\ntype = owner_only\n");
    config += "[web]\ntype = none\n[logging]\nlevel = warning\n";
    WriteFile(folder_.path() + QStringLiteral("/config"), config);
}

TRadicaleServer::~TRadicaleServer() {
    Stop();
}

bool TRadicaleServer::MakeCertificate() {
    QProcess openssl;
    openssl.setWorkingDirectory(folder_.path());
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        failure_ = QStringLiteral("openssl failed: ") +
                   QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

bool TRadicaleServer::Launch() {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(kPython,
                   {QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"),
                    folder_.path() + QStringLiteral("/config")});
    if (!process_.waitForStarted(10000)) {
        failure_ = QStringLiteral("Radicale did not start: ") + process_.errorString();
        return false;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QByteArray listener = ListeningSocketInode(port_);
        if (!listener.isEmpty()) {
            if (ProcessHoldsSocket(process_.processId(), listener))
                return true;
            failure_ = QStringLiteral("port %1 belongs to another program").arg(port_);
            Stop();
            return false;
        }
        if (process_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    process_.waitForFinished(100);
    failure_ = QStringLiteral("Radicale did not listen on port %1: %2")
                   .arg(port_)
                   .arg(QString::fromLocal8Bit(process_.readAll()));
    return false;
}

void TRadicaleServer::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool TRadicaleServer::Restart() {
    Stop();
    started_ = Launch();
    return started_;
}

QUrl TRadicaleServer::Root() const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? "https" : "http").arg(port_));
}

QUrl TRadicaleServer::CalendarUrl(const QString& name) const {
    return Root().resolved(QUrl(QStringLiteral("/%1/%2/").arg(kUser, name)));
}

QByteArray TRadicaleServer::CertificateFingerprint() const {
    const auto certificates =
        QSslCertificate::fromPath(folder_.path() + QStringLiteral("/cert.pem"));
    return certificates.isEmpty() ? QByteArray()
                                  : certificates.first().digest(QCryptographicHash::Sha256).toHex();
}

QString TRadicaleServer::CertificatePath() const {
    return tls_ ? folder_.path() + QStringLiteral("/cert.pem") : QString();
}

QByteArray RunPeer(const TRadicaleServer& server, const QStringList& arguments,
                   const QByteArray& input) {
    QProcess peer;
    if (!server.CertificatePath().isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("REQUESTS_CA_BUNDLE"), server.CertificatePath());
        peer.setProcessEnvironment(environment);
    }
    peer.setProcessChannelMode(QProcess::SeparateChannels);
    peer.start(kPython,
               QStringList{SourceTreeFile(QStringLiteral("tests/sync/caldav_peer.py")),
                           server.Root().toString(), QString::fromLatin1(TRadicaleServer::kUser),
                           QString::fromLatin1(TRadicaleServer::kPassword)} +
                   arguments);
    peer.waitForStarted();
    peer.write(input);
    peer.closeWriteChannel();
    const bool ended = peer.waitForFinished(30000);
    const QByteArray errors = peer.readAllStandardError();
    EXPECT_TRUE(ended && peer.exitCode() == 0)
        << "caldav_peer.py " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
        << errors.toStdString();
    return peer.readAllStandardOutput();
}

QUrl MakeTestCalendar(const TRadicaleServer& server, const QString& name) {
    if (!TRadicaleServer::Available()) {
        [] { GTEST_SKIP() << "Radicale is not installed (scripts/install-deps.sh test)"; }();
        return {};
    }
    [&] { ASSERT_TRUE(server.Started()) << server.Failure().toStdString(); }();
    if (!server.Started())
        return {};
    RunPeer(server, {QStringLiteral("mkcal"), name});
    return server.CalendarUrl(name);
}
