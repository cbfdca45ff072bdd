#include "support/FakeStatusNotifierWatcher.h"

TFakeStatusNotifierWatcher::TFakeStatusNotifierWatcher()
    : service_(*this,
               {QStringLiteral("fake-status-notifier-watcher"),
                QStringLiteral("org.kde.StatusNotifierWatcher"),
                QStringLiteral("/StatusNotifierWatcher")},
               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                   QDBusConnection::ExportAllProperties) {}

TFakeStatusNotifierWatcher::~TFakeStatusNotifierWatcher() = default;

QStringList TFakeStatusNotifierWatcher::Items() const {
    QMutexLocker lock(&mutex_);
    return items_;
}

void TFakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    {
        QMutexLocker lock(&mutex_);
        items_ << service;
    }
    emit StatusNotifierItemRegistered(service);
}

void TFakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {}
