// tasklume_bench_notifications
// A desktop notification service for the benchmarks: it owns
// org.freedesktop.Notifications on the session bus, answers every
// notification with a new number and writes one line per notification
// ("notify <summary>") to its standard output, so that a benchmark can
// tell how many notifications the program asked for. Runs until it is
// ended (SIGTERM).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

class TNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public slots:
    quint32 Notify(const QString&, quint32, const QString&, const QString& summary, const QString&,
                   const QStringList&, const QVariantMap&, int) {
        std::printf("notify %s\n", qUtf8Printable(summary));
        std::fflush(stdout);
        return ++lastId_;
    }
    QStringList GetCapabilities() const {
        return {QStringLiteral("actions"), QStringLiteral("body")};
    }
    void CloseNotification(quint32) {}
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) const {
        vendor = QStringLiteral("Tasklume benchmarks");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("tasklume_bench_notifications");
    }

signals:
    void ActionInvoked(quint32 id, const QString& actionKey);
    void NotificationClosed(quint32 id, quint32 reason);

private:
    quint32 lastId_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    TNotificationService service;
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "Cannot offer org.freedesktop.Notifications on the session bus: %s\n",
                     qUtf8Printable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "NotificationService.moc"
