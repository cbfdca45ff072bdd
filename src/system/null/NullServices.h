#pragma once

#include "system/AutoStarterU.h"
#include "system/HotKeyGrabber.h"
#include "system/Notifications.h"
#include "system/SecretStore.h"
#include "system/Shell.h"
#include "system/SleepWatch.h"
#include "system/SoundPlayer.h"
#include "system/TrayHost.h"
#include "system/WindowPlacement.h"

// Stand-ins for desktops that lack a service, and for tests that must not
// reach the user's desktop: each one does nothing.

class TNullWindowPlacement final : public TWindowPlacement {
public:
    bool CanPlaceWindows() const override { return false; }
    void RestorePlacement(const QString&, QWidget*) override {}
    void SavePlacement(const QString&, QWidget*, bool) override {}
};

class TNullShell final : public TShell {
public:
    void OpenDocument(const QString&, const QString&) override {}
    void OpenUrl(const QString&) override {}
};

class TNullSoundPlayer final : public TSoundPlayer {
public:
    void PlaySoundFile(const QString&) override {}
};

class TNullNotifications final : public TNotifications {
public:
    bool Available() const override { return false; }
    quint32 Show(const QString&, const QString&, int) override { return 0; }
    void Close(quint32) override {}
};

class TNullHotKeyGrabber final : public THotKeyGrabber {
public:
    bool Available() const override { return false; }
    quint32 IdentifierFor(const QString&) override { return 0; }
    bool Grab(quint32, int, int) override { return false; }
    void Ungrab(quint32) override {}
};

class TNullAutoStarter final : public TAutoStarter {
public:
    void RemoveFromStartup(const QString&, bool) override {}
    void AddToStartup(const QString&, bool, const QString&) override {}
};

// No one reports sleep (no system bus, or no logind on it): what came due
// while the machine slept goes out in the next check.
class TNullSleepWatch final : public TSleepWatch {};

// Windows keeps a notification area on every desktop, and tests that must
// not reach the user's desktop want the designed way of hiding: a tray
// that is always there.
class TNullTrayHost final : public TTrayHost {
public:
    bool Available() const override { return true; }
};

// A desktop without any notification area the program can use (a Wayland
// session without a StatusNotifierItem watcher).
class TAbsentTrayHost final : public TTrayHost {
public:
    bool Available() const override { return false; }
};

// Where the desktop has no store of secrets: a password lives only in
// this process, until the program ends, and is never written anywhere.
class TSessionSecretStore final : public TSecretStore {
public:
    bool Available() const override { return false; }
    void ReadPassword(const TAccount& account) override;
    void WritePassword(const TAccount& account, const QString& password) override;
    void DeletePassword(const TAccount& account) override;

private:
    QList<QPair<TAccount, QString>> passwords_;
};
