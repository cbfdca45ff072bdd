#pragma once

#include "system/TrayHost.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

// The notification area of StatusNotifierItem desktops (Plasma, GNOME with
// the AppIndicator extension, Xfce, Cinnamon, Budgie): a watcher service
// on the session bus takes the items and hands them to the panels. Qt
// shows the program's icon through it when it finds a panel registered
// with the watcher as the first icon is made; from then on the icon
// follows the watcher, so the tray is there exactly while the watcher's
// name has an owner. The bus reports every change of owner: nothing is
// polled.
class TStatusNotifierTrayHost final : public TTrayHost {
    Q_OBJECT

public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    explicit TStatusNotifierTrayHost(QDBusConnection bus, QObject* parent = nullptr);

    // Whether a watcher runs on `bus` with a panel registered to show
    // items: the test by which Qt chooses this kind of tray.
    static bool HostRegistered(const QDBusConnection& bus);

    bool Available() const override { return available_; }

private:
    void OwnerChanged(const QString& newOwner);

    QDBusServiceWatcher* watcher_ = nullptr;
    bool available_ = false;
};
