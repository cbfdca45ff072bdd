#include "RadicaleServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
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

TRadicaleServer::TRadicaleServer(bool tls, const QByteArray& rights) : tls_(tls) {
    port_ = FreePort();
    const QString root = folder_.path();
    WriteFile(root + QStringLiteral("/users"), QByteArray(kUser) + ':' + kPassword + '\n');
    if (tls_ && !MakeCertificate())
        return;
    QByteArray config = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port_) + "\n";
    if (tls_)
        config += "ssl = True\ncertificate = " + root.toUtf8() +
                  "/cert.pem\nkey = " + root.toUtf8() + "/key.pem\n";
    config += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + root.toUtf8() +
              "/users\nhtpasswd_encryption = plain\ndelay = 0\n"
              "[storage]\nfilesystem_folder = " +
              root.toUtf8() +
              "/collections\n"
              "[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n";
    if (!rights.isEmpty()) {
        WriteFile(root + QStringLiteral("/rights"), rights);
        config.replace("[rights]\ntype = owner_only\n",
                       "[rights]\ntype = from_file\nfile = " + root.toUtf8() + "/rights\n");
    }
    WriteFile(root + QStringLiteral("/config"), config);
    started_ = Launch();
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
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        if (probe.waitForConnected(100))
            return true;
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
    peer.start(kPython, QStringList{QStringLiteral(TASKLUME_CALDAV_PEER), server.Root().toString(),
                                    QString::fromLatin1(TRadicaleServer::kUser),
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
