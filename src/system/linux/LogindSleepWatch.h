#pragma once

#include "system/SleepWatch.h"

class QDBusConnection;

// Sleep and wake as systemd-logind (or elogind) reports them on the system
// bus: its Manager sends PrepareForSleep(true) just before the machine
// sleeps and PrepareForSleep(false) once it runs again. Only logind's own
// signal counts, not one of the same name from another sender. The
// program only listens: it takes no inhibitor lock, so it never delays a
// sleep.
class TLogindSleepWatch final : public TSleepWatch {
    Q_OBJECT

public:
    // Listens on `bus`: the system bus, or a test's own.
    explicit TLogindSleepWatch(QDBusConnection bus, QObject* parent = nullptr);

    // Whether logind runs on `bus`, or the bus starts it on demand.
    static bool LogindRunning(const QDBusConnection& bus);

private slots:
    // A slot, because the bus reaches receivers only by name.
    void OnPrepareForSleep(bool start);
};
