#pragma once

#include "system/SecretStore.h"

#include <QTimer>

// A desktop store that is there but keeps nothing, as a locked keyring
// whose user refused to unlock it: every request is answered, a moment
// later, with kRefusal.
class TRefusingSecretStore final : public TSecretStore {
public:
    bool Available() const override { return true; }
    void ReadPassword(const TAccount& account) override {
        QTimer::singleShot(0, this, [=, this] { emit passwordRead(account, {}, kRefusal); });
    }
    void WritePassword(const TAccount& account, const QString&) override {
        QTimer::singleShot(0, this, [=, this] { emit passwordWritten(account, kRefusal); });
    }
    void DeletePassword(const TAccount& account) override {
        QTimer::singleShot(0, this, [=, this] { emit passwordDeleted(account, kRefusal); });
    }
    static inline const QString kRefusal = QStringLiteral("The keyring stayed locked.");
};
