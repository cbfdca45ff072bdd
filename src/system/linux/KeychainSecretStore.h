#pragma once

#include "system/SecretStore.h"

class QDBusConnection;

// The desktop's own store of secrets through qtkeychain: the Secret Service
// (GNOME Keyring, KeePassXC, KWallet of Plasma 6) or KWallet on Plasma 5.
// qtkeychain never falls back to a plain-text file here.
class TKeychainSecretStore final : public TSecretStore {
    Q_OBJECT

public:
    using TSecretStore::TSecretStore;

    // Whether a store runs on `bus`: the Secret Service, or the KWallet
    // daemon that qtkeychain speaks to directly.
    static bool StoreRunning(const QDBusConnection& bus);

    // The key of an account's password under the service "Tasklume": the
    // user, "@", and the server address with "%" and "@" written as "%25"
    // and "%40". The last "@" therefore always ends the user, so two
    // accounts never share a key, and the common address reads as typed.
    static QString KeyFor(const TAccount& account);

    bool Available() const override;
    void ReadPassword(const TAccount& account) override;
    void WritePassword(const TAccount& account, const QString& password) override;
    void DeletePassword(const TAccount& account) override;
};
