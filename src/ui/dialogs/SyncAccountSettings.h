#pragma once

#include "data/DataU.h"
#include "system/SecretStore.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class TDataFiles;

// The sync account as the options show and keep it.
struct TSyncAccount {
    QString server; // with its scheme; empty: no account
    QString user;
    int interval = TXMLSyncType::kDefaultInterval; // minutes
    // The SHA-256 fingerprint (hex) of the one certificate the user trusts
    // although the system does not vouch for it.
    QByteArray certificate = {};
    bool plainHttpAccepted = false;
};

// One tab and the calendar it syncs with.
struct TTabCalendar {
    QString title;
    QString calendar = {};     // its address; empty: not synced
    QString calendarName = {}; // its name on the server; empty: not known
};

// The sync account in the documents (Data.xml, and each tab's calendar in
// Tasks.xml) with its password in the desktop's secret store: read at each
// showing of the options, written back on OK.
class TSyncAccountSettings final : public QObject {
    Q_OBJECT

public:
    // The address of the server the user typed as `text`: https:// where
    // it names no scheme.
    static QString ServerAddress(const QString& text);

    TSyncAccountSettings(TDataFiles& files, TSecretStore& secrets, QObject* parent = nullptr);

    // Reads the account and the tabs' calendars as the documents hold them
    // now, without adding anything to them.
    void Load();
    const TSyncAccount& Account() const { return loaded_; }
    const std::vector<TTabCalendar>& Tabs() const { return tabs_; }

    bool SecretStoreAvailable() const { return secrets_.Available(); }
    // Whether the store may keep a password for the loaded account: it
    // has a server and a user, and no reading of the password has failed.
    // The store itself is not asked, or it would ask the user to unlock it
    // whenever the options open.
    bool PasswordStored() const { return passwordStored_; }
    // Whether the stored password is the one of `typed`: a server or user
    // typed since the loading is another account, which must never be sent
    // the loaded account's password.
    bool PasswordStoredFor(const TSyncAccount& typed) const;
    // Reads the loaded account's password from the store; passwordRead
    // follows unless StopReadingPassword comes first.
    void ReadPassword();
    void StopReadingPassword() { reading_ = false; }
    bool ReadingPassword() const { return reading_; }

    // Writes what differs from the documents, and `newPassword` (empty:
    // none typed) into the store under the account; the password of the
    // loaded account goes when the account is gone or named otherwise.
    // True when the account, its password or a tab's calendar changed.
    bool Store(const TSyncAccount& account, const std::vector<TTabCalendar>& tabs,
               const QString& newPassword);

signals:
    // `error` is empty when `password` was read.
    void passwordRead(const QString& password, const QString& error);
    // The store refused the password OK handed to it; `message` says so to
    // the user, who would otherwise see every sync fail without knowing why.
    void passwordNotKept(const QString& message);

private:
    TSecretStore::TAccount LoadedAccount() const { return {loaded_.server, loaded_.user}; }
    void PasswordRead(const TSecretStore::TAccount& account, const QString& password,
                      const QString& error);
    void PasswordWritten(const TSecretStore::TAccount& account, const QString& error);

    TDataFiles& files_;
    TSecretStore& secrets_;
    TSyncAccount loaded_;
    std::vector<TTabCalendar> tabs_;
    bool passwordStored_ = false;
    bool reading_ = false;
    // The account whose new password Store handed to the store.
    TSecretStore::TAccount writing_;
};
