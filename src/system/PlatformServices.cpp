#include "system/PlatformServices.h"

#include "system/null/NullServices.h"

TPlatformServices::TPlatformServices(std::unique_ptr<TWindowPlacement> placement,
                                     std::unique_ptr<TShell> shell)
    : placement_(std::move(placement)), shell_(std::move(shell)) {}

TPlatformServices::~TPlatformServices() = default;

std::unique_ptr<TPlatformServices> TPlatformServices::DoingNothing() {
    return std::make_unique<TPlatformServices>(std::make_unique<TNullWindowPlacement>(),
                                               std::make_unique<TNullShell>());
}
