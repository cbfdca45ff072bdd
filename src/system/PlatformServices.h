#pragma once

#include "system/Notifications.h"
#include "system/Shell.h"
#include "system/SoundPlayer.h"
#include "system/WindowPlacement.h"

#include <QString>
#include <memory>

// The desktop services of one session, owned together: the real ones
// where the desktop offers them, and ones that do nothing where it does
// not, so that callers never ask which desktop they run on.
class TPlatformServices {
public:
    // A service not given is one that does nothing.
    TPlatformServices(std::unique_ptr<TWindowPlacement> placement, std::unique_ptr<TShell> shell,
                      std::unique_ptr<TSoundPlayer> sound = {},
                      std::unique_ptr<TNotifications> notifications = {});
    ~TPlatformServices();

    // The services for Qt's windowing platform of this session ("xcb",
    // "wayland", "offscreen"...). Which implementations exist is decided
    // by the build for the operating system.
    static std::unique_ptr<TPlatformServices> ForPlatform(const QString& platformName);
    // Services that all do nothing.
    static std::unique_ptr<TPlatformServices> DoingNothing();

    TWindowPlacement& Placement() const { return *placement_; }
    TShell& Shell() const { return *shell_; }
    TSoundPlayer& Sound() const { return *sound_; }
    TNotifications& Notifications() const { return *notifications_; }

private:
    std::unique_ptr<TWindowPlacement> placement_;
    std::unique_ptr<TShell> shell_;
    std::unique_ptr<TSoundPlayer> sound_;
    std::unique_ptr<TNotifications> notifications_;
};
