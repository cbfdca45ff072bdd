#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// Makes sure only one copy of the program runs per user. The first copy
// holds a lock file and listens on a local socket, both in the user's
// runtime folder; a later copy finds the lock taken, asks the first copy to
// come forward and ends.
class TSingleInstance : public QObject {
    Q_OBJECT

public:
    explicit TSingleInstance(QString name = QStringLiteral("Tasklume"), QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first copy; it then listens for activations.
    // Raises TError when the runtime folder or the lock cannot be used.
    bool TryBecomeFirst();
    // For a later copy: asks the first one to come forward. Waits a few
    // seconds for a first copy that holds the lock but is not listening
    // yet. True when the request was handed over.
    bool SendActivation();

    // The private per-user folder that holds the lock and the socket:
    // $XDG_RUNTIME_DIR when it is a folder of ours that only we can enter,
    // otherwise /tmp/tasklume-<uid>, created when missing. Raises TError
    // when the fallback folder exists but is not private to this user.
    static QString RuntimeFolder();
    // Points the fallback folder somewhere else; an empty path restores
    // /tmp/tasklume-<uid>. Meant for tests.
    static void SetFallbackRuntimeFolder(const QString& path);

signals:
    void activationRequested();

private:
    QString LockPath() const;
    QString SocketPath() const;
    void Listen();
    void AcceptConnections();
    void ReadActivation(QLocalSocket* socket);

    QString name_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
