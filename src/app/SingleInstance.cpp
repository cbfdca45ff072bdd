#include "app/SingleInstance.h"

#include "util/Error.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char ActivationLine[] = "activate";
constexpr qint64 MaxLineLength = 64;
// A first copy may hold the lock a moment before it listens.
constexpr int ConnectPatienceMs = 3000;
constexpr unsigned long ConnectRetryPauseMs = 50;
constexpr int WritePatienceMs = 1000;
// A client that never finishes its line is dropped after this.
constexpr int ReadPatienceMs = 5000;

QString& FallbackFolderOverride() {
    static QString path;
    return path;
}

QString DefaultFallbackFolder() {
    return QStringLiteral("/tmp/tasklume-%1").arg(::getuid());
}

// A directory of ours that nobody else can enter. `followLinks` is false
// for folders under the shared /tmp, where a symbolic link could lead
// anywhere another user chose.
bool IsPrivateFolder(const QString& path, bool followLinks) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    const int result =
        followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    return result == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 0777) == 0700;
}

QString UsableXdgRuntimeFolder() {
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !IsPrivateFolder(path, true))
        return {};
    return QDir::cleanPath(path);
}

QString PrivateFallbackFolder() {
    const QString path =
        FallbackFolderOverride().isEmpty() ? DefaultFallbackFolder() : FallbackFolderOverride();
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0) {
        // The umask may have taken away some of our own rights.
        ::chmod(native.constData(), 0700);
    } else if (errno != EEXIST) {
        throw TError(QStringLiteral("Tasklume cannot create the folder %1 that it needs to find "
                                    "another running copy of itself: %2.")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!IsPrivateFolder(path, false))
        throw TError(QStringLiteral("Tasklume cannot use the folder %1 to find another running "
                                    "copy of itself: it must be a folder (not a link) that "
                                    "belongs to you and that only you can open (mode 0700). "
                                    "Remove it or correct it, then start Tasklume again.")
                         .arg(path));
    return path;
}

bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

} // namespace

TSingleInstance::TSingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

TSingleInstance::~TSingleInstance() {
    if (server_)
        server_->close();
    if (lock_)
        lock_->unlock();
}

QString TSingleInstance::RuntimeFolder() {
    const QString xdg = UsableXdgRuntimeFolder();
    return xdg.isEmpty() ? PrivateFallbackFolder() : xdg;
}

void TSingleInstance::SetFallbackRuntimeFolder(const QString& path) {
    FallbackFolderOverride() = path;
}

QString TSingleInstance::LockPath() const {
    return folder_ + QLatin1Char('/') + name_ + ".lock";
}

QString TSingleInstance::SocketPath() const {
    return folder_ + QLatin1Char('/') + name_ + ".socket";
}

bool TSingleInstance::TryBecomeFirst() {
    if (lock_ && lock_->isLocked())
        return true;
    folder_ = RuntimeFolder();
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Only a lock whose process is gone (or is now another program) is
    // stale; a copy that has been running for days still owns its lock.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError)
            return false;
        throw TError(QStringLiteral("Tasklume cannot create its lock file %1. Check that the "
                                    "folder belongs to you and is writable.")
                         .arg(LockPath()));
    }
    Listen();
    return true;
}

void TSingleInstance::Listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
    // Whoever holds the lock owns the socket name: a socket file still there
    // was left by a copy that was killed.
    QLocalServer::removeServer(SocketPath());
    if (!server_->listen(SocketPath())) {
        const QString reason = server_->errorString();
        lock_->unlock();
        throw TError(QStringLiteral("Tasklume cannot listen at %1 for a second start: %2.")
                         .arg(SocketPath(), reason));
    }
}

void TSingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The folder is private already; this also keeps out a process of
        // another user that was handed a connected socket.
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadActivation(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(ReadPatienceMs, socket, &QLocalSocket::abort);
        // The whole request may have arrived before we looked.
        ReadActivation(socket);
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
    }
}

void TSingleInstance::ReadActivation(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLineLength)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(MaxLineLength + 1).trimmed();
    // One request per connection.
    socket->disconnectFromServer();
    if (line == ActivationLine)
        emit activationRequested();
}

bool TSingleInstance::SendActivation() {
    if (folder_.isEmpty())
        folder_ = RuntimeFolder();
    QLocalSocket socket;
    const QDeadlineTimer patience(ConnectPatienceMs);
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(static_cast<int>(patience.remainingTime())))
            break;
        if (patience.hasExpired())
            return false;
        QThread::msleep(ConnectRetryPauseMs);
    }
    socket.write(QByteArray(ActivationLine) + '\n');
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(WritePatienceMs)) {
    }
    const bool delivered = socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(WritePatienceMs);
    return delivered;
}
