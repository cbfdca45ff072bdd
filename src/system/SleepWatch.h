#pragma once

#include <QObject>

// The machine going to sleep and waking again (suspend, hibernation). A
// wake counts as a start for the reminders: what came due while the
// machine slept goes out in one check, and the reminders of synced tabs
// first wait for a sync, since another device may have answered them
// meanwhile. Where nobody reports sleep, nothing is reported, and what
// came due goes out in the next check as ever.
class TSleepWatch : public QObject {
    Q_OBJECT

signals:
    // The machine is about to sleep.
    void sleeping();
    // The machine has just woken (or a sleep it was about to begin failed).
    void woke();

protected:
    explicit TSleepWatch(QObject* parent = nullptr) : QObject(parent) {}
};
