#pragma once

#include <QDBusConnection>
#include <QString>
#include <QThread>
#include <functional>

class QObject;

// Serves one object of a test on the session bus, under a name of its own,
// from a thread of its own: the program under test blocks on its calls, as
// it does on a real desktop service, while the test's thread waits too.
// The connection stays open after the end (the next service reuses it by
// name): the bus still watches the object until its destruction finishes.
//
// Make it the owner's last member, so that it goes first and the owner's
// other members outlive every call the bus still delivers.
class TBusObjectThread final {
public:
    struct TName {
        QString connection; // private to the test, reused by name
        QString service;
        QString path;
    };

    TBusObjectThread(QObject& object, TName name, QDBusConnection::RegisterOptions options);
    ~TBusObjectThread();
    TBusObjectThread(const TBusObjectThread&) = delete;
    TBusObjectThread& operator=(const TBusObjectThread&) = delete;

    // Whether the object owns its name; false without a session bus.
    bool Registered() const { return registered_; }
    // Runs `work` on the object's thread, as the bus expects of signals the
    // object sends, and waits for it.
    void Run(const std::function<void()>& work);

private:
    QObject& object_;
    TName name_;
    QDBusConnection bus_;
    QThread thread_;
    bool registered_ = false;
};
