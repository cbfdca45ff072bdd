#pragma once

#include "support/BusObjectThread.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

// The watcher of StatusNotifierItem desktops on the session bus, for tests:
// it owns the watcher's name on a connection of its own and answers on a
// thread of its own, says that a panel is registered to show items, and
// records the items that register. Test with a private session bus
// (test.sh starts one) and the SESSION_BUS or X11 flag.
class TFakeStatusNotifierWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)

public:
    TFakeStatusNotifierWatcher();
    ~TFakeStatusNotifierWatcher() override;

    // Whether it owns the name; false without a session bus.
    bool Registered() const { return service_.Registered(); }
    // The items registered so far, each as the bus name of its owner.
    QStringList Items() const;

    QStringList RegisteredStatusNotifierItems() const { return Items(); }
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public slots:
    // `service`: the bus name the item is found at.
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex mutex_;
    QStringList items_;
    TBusObjectThread service_; // last: it goes first
};
