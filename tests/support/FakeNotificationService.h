#pragma once

#include "support/BusObjectThread.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service on the session bus, for tests: it owns
// the service name on a connection of its own and answers on a thread of
// its own (callers block on their calls, as the program does), records
// every notification it is asked to show, and can report a click on one
// as a real service would. Test with a private session bus (test.sh
// starts one).
class TFakeNotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        int timeoutMs = 0;
        quint32 id = 0;
    };

    // `bodyMarkup`: whether the service says it reads bodies as markup.
    explicit TFakeNotificationService(bool bodyMarkup = false);
    ~TFakeNotificationService() override;

    // Whether it owns the name; false without a session bus.
    bool Registered() const { return service_.Registered(); }
    QList<Notification> Shown() const;
    // The notifications the program took back, in order.
    QList<quint32> Closed() const;
    // The user clicks notification `id`.
    void Click(quint32 id);

public slots:
    quint32 Notify(const QString& appName, quint32 replacesId, const QString& icon,
                   const QString& summary, const QString& body, const QStringList& actions,
                   const QVariantMap& hints, int timeoutMs);
    QStringList GetCapabilities() const;
    void CloseNotification(quint32 id);

signals:
    void ActionInvoked(quint32 id, const QString& actionKey);

private:
    bool bodyMarkup_;
    mutable QMutex mutex_;
    QList<Notification> shown_;
    QList<quint32> closed_;
    TBusObjectThread service_; // last: it goes first
};

// Whether the tests have a session bus to talk on.
bool HasSessionBus();
