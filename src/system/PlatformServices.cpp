#include "system/PlatformServices.h"

#include "system/null/NullServices.h"

namespace {

template <class Null, class Service> void DefaultTo(std::unique_ptr<Service>& service) {
    if (!service)
        service = std::make_unique<Null>();
}

} // namespace

TPlatformServices::TPlatformServices(Parts parts) : parts_(std::move(parts)) {
    DefaultTo<TNullWindowPlacement>(parts_.placement);
    DefaultTo<TNullShell>(parts_.shell);
    DefaultTo<TNullSoundPlayer>(parts_.sound);
    DefaultTo<TNullNotifications>(parts_.notifications);
    DefaultTo<TNullHotKeyGrabber>(parts_.hotKeys);
    DefaultTo<TNullAutoStarter>(parts_.autoStarter);
    DefaultTo<TNullTrayHost>(parts_.tray);
    DefaultTo<TSessionSecretStore>(parts_.secrets);
    DefaultTo<TNullSleepWatch>(parts_.sleepWatch);
}

TPlatformServices::~TPlatformServices() = default;

std::unique_ptr<TPlatformServices> TPlatformServices::DoingNothing() {
    return std::make_unique<TPlatformServices>(Parts{});
}

TPlatformServices::HotKeyWay
TPlatformServices::HotKeyWayFor(const QString& platformName, bool waylandSession,
                                const std::function<bool()>& portalOffersShortcuts) {
    const bool x11 = platformName == QLatin1String("xcb");
    const bool desktop = x11 || platformName.startsWith(QLatin1String("wayland"));
    if (desktop && waylandSession && portalOffersShortcuts())
        return HotKeyWay::Portal;
    return x11 ? HotKeyWay::X11Grab : HotKeyWay::None;
}

bool TPlatformServices::IsWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}
