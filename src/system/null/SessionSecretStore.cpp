#include "system/null/NullServices.h"

#include <QTimer>

// Answers come after the call returns, as they do from a desktop store.

void TSessionSecretStore::ReadPassword(const TAccount& account) {
    QString password;
    QString error = NothingStoredError();
    for (const auto& [kept, value] : std::as_const(passwords_)) {
        if (kept == account) {
            password = value;
            error.clear();
        }
    }
    QTimer::singleShot(0, this, [=, this] { emit passwordRead(account, password, error); });
}

void TSessionSecretStore::WritePassword(const TAccount& account, const QString& password) {
    passwords_.removeIf([&](const auto& kept) { return kept.first == account; });
    passwords_.append({account, password});
    QTimer::singleShot(0, this, [=, this] { emit passwordWritten(account, {}); });
}

void TSessionSecretStore::DeletePassword(const TAccount& account) {
    passwords_.removeIf([&](const auto& kept) { return kept.first == account; });
    QTimer::singleShot(0, this, [=, this] { emit passwordDeleted(account, {}); });
}
