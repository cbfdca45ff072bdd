#include "system/linux/StatusNotifierTrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher that does not answer within this time is taken for none.
constexpr int kAnswerTimeoutMs = 2000;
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
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage answer = bus.call(question, QDBus::Block, kAnswerTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
           answer.arguments().first().value<QDBusVariant>().variant().toBool();
}

void TStatusNotifierTrayHost::OwnerChanged(const QString& newOwner) {
    const bool available = !newOwner.isEmpty();
    if (available == available_)
        return;
    available_ = available;
    emit availabilityChanged(available_);
}
