#pragma once

#include <QObject>
#include <QString>

// The desktop's store of secrets (Secret Service or KWallet), where the
// sync account's password lives: never in a file of ours, never in a log.
// Every operation is asynchronous, since the store may first ask the user
// to unlock it; its answer comes as a signal carrying the same account.
class TSecretStore : public QObject {
    Q_OBJECT

public:
    // The password of one user at one server.
    struct TAccount {
        QString server;
        QString user;
        friend bool operator==(const TAccount&, const TAccount&) = default;
    };

    using QObject::QObject;

    // Whether a store is there at all; without one the password cannot be
    // kept, and the options say so.
    virtual bool Available() const = 0;

    // The error of reading a password that was never stored.
    static QString NothingStoredError() {
        return QStringLiteral("No password is stored for this account.");
    }

    virtual void ReadPassword(const TAccount& account) = 0;
    virtual void WritePassword(const TAccount& account, const QString& password) = 0;
    virtual void DeletePassword(const TAccount& account) = 0;

signals:
    // `error` is empty on success; a password never stored reads as an
    // empty password with the error "No password is stored for this account."
    void passwordRead(const TSecretStore::TAccount& account, const QString& password,
                      const QString& error);
    void passwordWritten(const TSecretStore::TAccount& account, const QString& error);
    void passwordDeleted(const TSecretStore::TAccount& account, const QString& error);
};
