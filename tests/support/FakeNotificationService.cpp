#include "support/FakeNotificationService.h"

TFakeNotificationService::TFakeNotificationService(bool bodyMarkup)
    : bodyMarkup_(bodyMarkup),
      service_(*this,
               {QStringLiteral("fake-notification-service"),
                QStringLiteral("org.freedesktop.Notifications"),
                QStringLiteral("/org/freedesktop/Notifications")},
               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) {}

TFakeNotificationService::~TFakeNotificationService() = default;

QList<TFakeNotificationService::Notification> TFakeNotificationService::Shown() const {
    QMutexLocker lock(&mutex_);
    return shown_;
}

QList<quint32> TFakeNotificationService::Closed() const {
    QMutexLocker lock(&mutex_);
    return closed_;
}

void TFakeNotificationService::CloseNotification(quint32 id) {
    QMutexLocker lock(&mutex_);
    closed_.append(id);
}

void TFakeNotificationService::Click(quint32 id) {
    service_.Run([this, id] { emit ActionInvoked(id, QStringLiteral("default")); });
}

quint32 TFakeNotificationService::Notify(const QString& appName, quint32, const QString& icon,
                                         const QString& summary, const QString& body,
                                         const QStringList& actions, const QVariantMap&,
                                         int timeoutMs) {
    QMutexLocker lock(&mutex_);
    const auto id = quint32(shown_.size() + 1);
    shown_.append({appName, icon, summary, body, actions, timeoutMs, id});
    return id;
}

QStringList TFakeNotificationService::GetCapabilities() const {
    QStringList capabilities{QStringLiteral("actions")};
    if (bodyMarkup_)
        capabilities << QStringLiteral("body-markup");
    return capabilities;
}

bool HasSessionBus() {
    return QDBusConnection::sessionBus().isConnected();
}
