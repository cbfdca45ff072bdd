#pragma once

#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

// logind's Manager for tests, on a bus of the test's own (dbus-daemon) that
// stands for the system bus: it owns the name org.freedesktop.login1,
// serves /org/freedesktop/login1 and sends PrepareForSleep as logind does
// when the machine goes to sleep and wakes. Signals need no answer, so it
// lives on the test's own thread.
class TStandInLogind final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    TStandInLogind();
    ~TStandInLogind() override;
    TStandInLogind(const TStandInLogind&) = delete;
    TStandInLogind& operator=(const TStandInLogind&) = delete;

    // Starts a bus of its own and takes logind's name there; empty when it
    // runs, otherwise why not.
    QString Start();
    // Takes logind's name on the bus at `address`, which runs already.
    QString StartOn(const QString& address);
    // Gives the name up again, as a logind that ends.
    void Stop();

    const QString& Address() const { return address_; }
    // A connection of the program's own to the bus, as the system bus is
    // to the program outside tests.
    QDBusConnection ProgramConnection();

    // The machine is about to sleep, then has woken.
    void Sleep() { emit PrepareForSleep(true); }
    void Wake() { emit PrepareForSleep(false); }

signals:
    void PrepareForSleep(bool start);

private:
    TPrivateSessionBus bus_;
    QString address_;
    QString connection_;
    QString programConnection_;
};
