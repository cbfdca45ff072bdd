#include "system/PlatformServices.h"

// Built for operating systems without desktop services of their own.
std::unique_ptr<TPlatformServices> TPlatformServices::ForPlatform(const QString&) {
    return DoingNothing();
}
