#include "system/PlatformServices.h"
#include "system/linux/DesktopNotifications.h"
#include "system/linux/DesktopShell.h"
#include "system/linux/FormPosU.h"
#include "system/linux/SoundEffectPlayer.h"
#include "system/null/NullServices.h"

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

} // namespace

std::unique_ptr<TPlatformServices> TPlatformServices::ForPlatform(const QString& platformName) {
    std::unique_ptr<TWindowPlacement> placement;
    if (HasX11(platformName))
        placement = std::make_unique<TFormPos>();
    else
        placement = std::make_unique<TNullWindowPlacement>();
    if (!HasDesktop(platformName))
        return std::make_unique<TPlatformServices>(std::move(placement),
                                                   std::make_unique<TNullShell>());
    return std::make_unique<TPlatformServices>(
        std::move(placement), std::make_unique<TDesktopShell>(),
        std::make_unique<TSoundEffectPlayer>(), std::make_unique<TDesktopNotifications>());
}
