#include "support/FakeStatusNotifierWatcher.h"

#include <QDBusConnectionInterface>

namespace {
const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TFakeStatusNotifierWatcher::TFakeStatusNotifierWatcher()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("fake-status-notifier-watcher"))) {
    if (!bus_.isConnected())
        return;
    thread_.start();
    moveToThread(&thread_);
    QMetaObject::invokeMethod(
        this,
        [this] {
            registered_ = bus_.registerObject(kPath, this,
                                              QDBusConnection::ExportAllSlots |
                                                  QDBusConnection::ExportAllSignals |
                                                  QDBusConnection::ExportAllProperties) &&
                          bus_.registerService(kService);
        },
        Qt::BlockingQueuedConnection);
}

TFakeStatusNotifierWatcher::~TFakeStatusNotifierWatcher() {
    if (thread_.isRunning()) {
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
}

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
