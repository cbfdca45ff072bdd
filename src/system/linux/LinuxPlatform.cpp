#include "system/PlatformServices.h"
#include "system/SystemLog.h"
#include "system/linux/DesktopNotifications.h"
#include "system/linux/DesktopShell.h"
#include "system/linux/FormPosU.h"
#include "system/linux/KeychainSecretStore.h"
#include "system/linux/LogindSleepWatch.h"
#include "system/linux/PortalHotKeyGrabber.h"
#include "system/linux/SoundEffectPlayer.h"
#include "system/linux/StatusNotifierTrayHost.h"
#include "system/linux/XEmbedTrayHost.h"
#include "system/linux/XcbHotKeyGrabber.h"
#include "system/linux/XdgAutoStarter.h"
#include "system/null/NullServices.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {

// Setting a window's position needs X11; a Wayland compositor places
// windows itself.
bool HasX11(const QString& platformName) {
    return platformName == QLatin1String("xcb");
}

// Off-screen and minimal platforms draw into memory: there is no desktop
// to hand anything to, and no one to hear a sound.
bool HasDesktop(const QString& platformName) {
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

// The kind of notification area Qt shows the icon in: a StatusNotifierItem
// watcher with a panel where the session bus has one, else an XEmbed tray
// on X11, else none.
std::unique_ptr<TTrayHost> TrayHostFor(const QString& platformName) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (TStatusNotifierTrayHost::HostRegistered(bus))
        return std::make_unique<TStatusNotifierTrayHost>(bus);
    if (HasX11(platformName))
        return std::make_unique<TXEmbedTrayHost>();
    return std::make_unique<TAbsentTrayHost>();
}

// Sleep belongs to the machine, not to the desktop: logind reports it on
// the system bus in every kind of session. Without logind, or without a
// system bus (a container, a system without systemd or elogind), a wake
// goes unnoticed and what came due meanwhile goes out in the next check.
std::unique_ptr<TSleepWatch> SleepWatchOn(const QDBusConnection& bus) {
    if (TLogindSleepWatch::LogindRunning(bus))
        return std::make_unique<TLogindSleepWatch>(bus);
    qCDebug(SystemTrace) << "no logind on the system bus: waking from sleep is not followed";
    return nullptr;
}

} // namespace

std::unique_ptr<TPlatformServices> TPlatformServices::ForPlatform(const QString& platformName) {
    Parts parts;
    parts.trayCanComeLater = HasX11(platformName);
    if (HasX11(platformName))
        parts.placement = std::make_unique<TFormPos>();
    switch (HotKeyWayFor(platformName, IsWaylandSession(),
                         &TPortalHotKeyGrabber::PortalOffersShortcuts)) {
    case HotKeyWay::Portal:
        parts.hotKeys = std::make_unique<TPortalHotKeyGrabber>();
        break;
    case HotKeyWay::X11Grab:
        parts.hotKeys = std::make_unique<TXcbHotKeyGrabber>(TXcbHotKeyGrabber::SessionConnection());
        break;
    case HotKeyWay::None:
        break;
    }
    if (HasDesktop(platformName)) {
        parts.shell = std::make_unique<TDesktopShell>();
        parts.sound = std::make_unique<TSoundEffectPlayer>();
        parts.notifications = std::make_unique<TDesktopNotifications>();
        // The entries start the program that is running now.
        parts.autoStarter =
            std::make_unique<TXdgAutoStarter>(QCoreApplication::applicationFilePath());
        parts.tray = TrayHostFor(platformName);
    }
    parts.sleepWatch = SleepWatchOn(QDBusConnection::systemBus());
    // Without a store running at start the password lives in this process
    // only, until the program ends.
    if (TKeychainSecretStore::StoreRunning(QDBusConnection::sessionBus()))
        parts.secrets = std::make_unique<TKeychainSecretStore>();
    return std::make_unique<TPlatformServices>(std::move(parts));
}
