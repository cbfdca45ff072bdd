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
}

TPlatformServices::~TPlatformServices() = default;

std::unique_ptr<TPlatformServices> TPlatformServices::DoingNothing() {
    return std::make_unique<TPlatformServices>(Parts{});
}
