#include "system/PlatformServices.h"

#include "system/null/NullServices.h"

TPlatformServices::TPlatformServices(std::unique_ptr<TWindowPlacement> placement,
                                     std::unique_ptr<TShell> shell,
                                     std::unique_ptr<TSoundPlayer> sound,
                                     std::unique_ptr<TNotifications> notifications)
    : placement_(std::move(placement)), shell_(std::move(shell)), sound_(std::move(sound)),
      notifications_(std::move(notifications)) {
    if (!sound_)
        sound_ = std::make_unique<TNullSoundPlayer>();
    if (!notifications_)
        notifications_ = std::make_unique<TNullNotifications>();
}

TPlatformServices::~TPlatformServices() = default;

std::unique_ptr<TPlatformServices> TPlatformServices::DoingNothing() {
    return std::make_unique<TPlatformServices>(std::make_unique<TNullWindowPlacement>(),
                                               std::make_unique<TNullShell>());
}
