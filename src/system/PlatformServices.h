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

#include <QString>
#include <functional>
#include <memory>

// The desktop services of one session, owned together: the real ones
// where the desktop offers them, and ones that do nothing where it does
// not, so that callers never ask which desktop they run on.
class TPlatformServices {
public:
    // The services to own; one not given is one that does nothing.
    struct Parts {
        std::unique_ptr<TWindowPlacement> placement;
        std::unique_ptr<TShell> shell;
        std::unique_ptr<TSoundPlayer> sound;
        std::unique_ptr<TNotifications> notifications;
        std::unique_ptr<THotKeyGrabber> hotKeys;
        std::unique_ptr<TAutoStarter> autoStarter;
        std::unique_ptr<TTrayHost> tray;
        std::unique_ptr<TSecretStore> secrets;
        std::unique_ptr<TSleepWatch> sleepWatch;
        // Whether a tray that is missing at start can still come while the
        // program runs (Qt watches for an X11 tray host; on Wayland a tray
        // is there from the start or never).
        bool trayCanComeLater = true;
    };

    explicit TPlatformServices(Parts parts);
    ~TPlatformServices();

    // The services for Qt's windowing platform of this session ("xcb",
    // "wayland", "offscreen"...). Which implementations exist is decided
    // by the build for the operating system.
    static std::unique_ptr<TPlatformServices> ForPlatform(const QString& platformName);
    // Services that all do nothing.
    static std::unique_ptr<TPlatformServices> DoingNothing();

    // How global hot keys are taken: an X11 key grab sees only keys typed
    // into X11 windows, so in a Wayland session (even through XWayland) the
    // desktop portal goes first where it offers shortcuts; asked only then.
    enum class HotKeyWay { None, X11Grab, Portal };
    static HotKeyWay HotKeyWayFor(const QString& platformName, bool waylandSession,
                                  const std::function<bool()>& portalOffersShortcuts);
    // Whether the desktop session is a Wayland one (WAYLAND_DISPLAY, or
    // XDG_SESSION_TYPE "wayland").
    static bool IsWaylandSession();

    TWindowPlacement& Placement() const { return *parts_.placement; }
    TShell& Shell() const { return *parts_.shell; }
    TSoundPlayer& Sound() const { return *parts_.sound; }
    TNotifications& Notifications() const { return *parts_.notifications; }
    THotKeyGrabber& HotKeys() const { return *parts_.hotKeys; }
    TAutoStarter& AutoStarter() const { return *parts_.autoStarter; }
    TTrayHost& Tray() const { return *parts_.tray; }
    TSecretStore& Secrets() const { return *parts_.secrets; }
    TSleepWatch& SleepWatch() const { return *parts_.sleepWatch; }
    bool TrayCanComeLater() const { return parts_.trayCanComeLater; }

private:
    Parts parts_;
};
