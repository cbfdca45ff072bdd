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
    // The bus gives the object helpers of its own, made and removed on
    // the object's thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            registered_ = bus_.registerObject(kPath, this,
                                              QDBusConnection::ExportAllSlots |
                                                  QDBusConnection::ExportAllSignals) &&
                          bus_.registerService(kService);
        },
        Qt::BlockingQueuedConnection);
}

TFakeNotificationService::~TFakeNotificationService() {
    if (thread_.isRunning()) {
        // Back to the thread that destroys it, before its own thread goes.
        QThread* const home = QThread::currentThread();
        QMetaObject::invokeMethod(
            this,
            [this, home] {
                bus_.unregisterService(kService);
                bus_.unregisterObject(kPath);
                moveToThread(home);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    // The connection stays open (the next service reuses it by name): the
    // bus still watches this object until its destruction has finished.
}

QList<TFakeNotificationService::Notification> TFakeNotificationService::Shown() const {
    QMutexLocker lock(&mutex_);
    return shown_;
}

void TFakeNotificationService::Click(quint32 id) {
    // Sent from the service's own thread, as the bus expects of it.
    QMetaObject::invokeMethod(
        this, [this, id] { emit ActionInvoked(id, QStringLiteral("default")); },
        Qt::BlockingQueuedConnection);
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
