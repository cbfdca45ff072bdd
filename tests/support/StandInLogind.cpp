#include "support/StandInLogind.h"

#include <QDBusError>

namespace {

// Each stand-in connects under names of its own: Qt hands out an open
// connection by its name, whatever bus it reaches.
int NextNumber() {
    static int number = 0;
    return ++number;
}

} // namespace

TStandInLogind::TStandInLogind() {
    const int number = NextNumber();
    connection_ = QStringLiteral("stand-in-logind-%1").arg(number);
    programConnection_ = QStringLiteral("program-on-stand-in-system-bus-%1").arg(number);
}

TStandInLogind::~TStandInLogind() {
    Stop();
    QDBusConnection::disconnectFromBus(programConnection_);
}

QString TStandInLogind::Start() {
    if (!TPrivateSessionBus::Installed())
        return QStringLiteral("dbus-daemon is not installed");
    if (!bus_.Start())
        return QStringLiteral("the stand-in system bus did not start");
    return StartOn(bus_.Address());
}

QString TStandInLogind::StartOn(const QString& address) {
    address_ = address;
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connection_);
    if (!bus.isConnected())
        return QStringLiteral("no connection to the stand-in system bus: ") +
               bus.lastError().message();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                            QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return QStringLiteral("the stand-in logind did not get its name: ") +
               bus.lastError().message();
    return {};
}

void TStandInLogind::Stop() {
    QDBusConnection bus(connection_);
    if (bus.isConnected()) {
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }
    QDBusConnection::disconnectFromBus(connection_);
}

QDBusConnection TStandInLogind::ProgramConnection() {
    return QDBusConnection::connectToBus(address_, programConnection_);
}
