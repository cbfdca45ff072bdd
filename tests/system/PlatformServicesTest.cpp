#include "system/PlatformServices.h"

#include "system/linux/DesktopShell.h"
#include "system/linux/FormPosU.h"

#include <gtest/gtest.h>

namespace {

struct PlatformCase {
    const char* platform;
    bool realPlacement;
    bool realShell;
};

// Placement needs X11; opening documents needs a desktop of any kind.
const PlatformCase kPlatforms[] = {
    {"xcb", true, true},
    {"wayland", false, true},
    {"offscreen", false, false},
    {"minimal", false, false},
};

} // namespace

TEST(PlatformServices, EachSessionGetsTheServicesItsDesktopOffers) {
    for (const PlatformCase& c : kPlatforms) {
        const auto services = TPlatformServices::ForPlatform(QString::fromLatin1(c.platform));
        EXPECT_EQ(dynamic_cast<TFormPos*>(&services->Placement()) != nullptr, c.realPlacement)
            << c.platform;
        EXPECT_EQ(dynamic_cast<TDesktopShell*>(&services->Shell()) != nullptr, c.realShell)
            << c.platform;
    }
}
