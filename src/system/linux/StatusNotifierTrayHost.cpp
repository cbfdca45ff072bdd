#include "system/linux/StatusNotifierTrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>

namespace {
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

TStatusNotifierTrayHost::TStatusNotifierTrayHost(QDBusConnection bus, QObject* parent)
    : TTrayHost(parent) {
    watcher_ = new QDBusServiceWatcher(kWatcherService, bus,
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                OwnerChanged(newOwner);
            });
    available_ = bus.isConnected() && bus.interface()->isServiceRegistered(kWatcherService);
}

bool TStatusNotifierTrayHost::HostRegistered(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService))
        return false;
    QDBusInterface watcher(kWatcherService, kWatcherPath, kWatcherService, bus);
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

void TStatusNotifierTrayHost::OwnerChanged(const QString& newOwner) {
    const bool available = !newOwner.isEmpty();
    if (available == available_)
        return;
    available_ = available;
    emit availabilityChanged(available_);
}
