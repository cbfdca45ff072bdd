/*
 * Prepares a folder for Radicale and supplies the configuration and command line to run it there.
 * The constructor writes the users file, the rights file if rights were given and, for TLS, the
 * key and certificate, and starts the server last. WriteConfig refers to these files by their
 * paths under FolderPath(), so a file name changed in one place must change in the other.
 */
#include "RadicaleServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>

namespace {

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    // A short write counts as a failure as well.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

TRadicaleServer::TRadicaleServer(bool tls, const QByteArray& rights)
    : TCalDavTestServer(TCalDavServerKind::Radicale, tls), tls_(tls),
      ownRights_(!rights.isEmpty()) {
    const QString root = FolderPath();
    WriteFile(root + QStringLiteral("/users"), QByteArray(kUser) + ':' + kPassword + '\n');
    if (ownRights_)
        WriteFile(root + QStringLiteral("/rights"), rights);
    // Without a certificate the server is not started, and failure_ holds what openssl said.
    if (tls_ && !MakeCertificate())
        return;
    // Called here and not in the base's constructor, where virtual calls would not reach the
    // overrides below yet.
    StartOnFreePort();
}

void TRadicaleServer::WriteConfig() const {
    const QByteArray root = FolderPath().toUtf8();
    // The port is taken at the time of writing, so it has to be chosen before this runs.
    QByteArray config = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(Port()) + "\n";
    if (tls_)
        config += "ssl = True\ncertificate = " + root + "/cert.pem\nkey = " + root + "/key.pem\n";
    // The encryption is "plain" because the constructor writes the password into the users file as
    // it is.
    config += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + root +
              "/users\nhtpasswd_encryption = plain\ndelay = 0\n"
              "[storage]\nfilesystem_folder = " +
              root + "/collections\n";
    config += ownRights_ ? "[rights]\ntype = from_file\nfile = " + root + "/rights\n"
                         : QByteArray("[rights]\ntype = owner_only\n");
    config += "[web]\ntype = none\n[logging]\nlevel = warning\n";
    WriteFile(FolderPath() + QStringLiteral("/config"), config);
}

QString TRadicaleServer::Program() const {
    return QStringLiteral("/usr/bin/python3");
}

QStringList TRadicaleServer::Arguments() const {
    return {QStringLiteral("-m"), QStringLiteral("radicale"), QStringLiteral("--config"),
            FolderPath() + QStringLiteral("/config")};
}

bool TRadicaleServer::MakeCertificate() {
    QProcess openssl;
    openssl.setWorkingDirectory(FolderPath());
    // The key and certificate have relative names and land in the folder through the working
    // directory. The address is also given as subjectAltName, which is where TLS clients look for
    // an IP address.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                   "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // This also catches an openssl that cannot be started, since waitForFinished then returns
    // false.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
        failure_ = QStringLiteral("openssl failed: ") +
                   QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}

QUrl TRadicaleServer::CalendarHome() const {
    return Root().resolved(QUrl(QStringLiteral("/%1/").arg(QString::fromLatin1(kUser))));
}

QByteArray TRadicaleServer::CertificateFingerprint() const {
    // Without a certificate file the list is empty, and so is the fingerprint.
    const auto certificates = QSslCertificate::fromPath(FolderPath() + QStringLiteral("/cert.pem"));
    return certificates.isEmpty() ? QByteArray()
                                  : certificates.first().digest(QCryptographicHash::Sha256).toHex();
}

QString TRadicaleServer::CertificatePath() const {
    return tls_ ? FolderPath() + QStringLiteral("/cert.pem") : QString();
}
