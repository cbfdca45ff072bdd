#include "support/FakeNotificationService.h"

#include <QDBusConnectionInterface>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

TFakeNotificationService::TFakeNotificationService(bool bodyMarkup)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("fake-notification-service"))),
      bodyMarkup_(bodyMarkup) {
    if (!bus_.isConnected())
        return;
    thread_.start();
    moveToThread(&thread_);
    registered_ = bus_.registerObject(kPath, this,
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllSignals) &&
                  bus_.registerService(kService);
}

TFakeNotificationService::~TFakeNotificationService() {
    if (bus_.isConnected()) {
        bus_.unregisterService(kService);
        bus_.unregisterObject(kPath);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-service"));
    thread_.quit();
    thread_.wait();
}

QList<TFakeNotificationService::Notification> TFakeNotificationService::Shown() const {
    QMutexLocker lock(&mutex_);
    return shown_;
}

void TFakeNotificationService::Click(quint32 id) {
    emit ActionInvoked(id, QStringLiteral("default"));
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
