#pragma once

#include "system/Shell.h"
#include "system/WindowPlacement.h"

#include <QString>
#include <memory>

// The desktop services of one session, owned together: the real ones
// where the desktop offers them, and ones that do nothing where it does
// not, so that callers never ask which desktop they run on.
class TPlatformServices {
public:
    TPlatformServices(std::unique_ptr<TWindowPlacement> placement, std::unique_ptr<TShell> shell);
    ~TPlatformServices();

    // The services for Qt's windowing platform of this session ("xcb",
    // "wayland", "offscreen"...). Which implementations exist is decided
    // by the build for the operating system.
    static std::unique_ptr<TPlatformServices> ForPlatform(const QString& platformName);
    // Services that all do nothing.
    static std::unique_ptr<TPlatformServices> DoingNothing();

    TWindowPlacement& Placement() const { return *placement_; }
    TShell& Shell() const { return *shell_; }

private:
    std::unique_ptr<TWindowPlacement> placement_;
    std::unique_ptr<TShell> shell_;
};
