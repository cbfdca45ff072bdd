#include "system/HotKeyU.h"

#include "system/HotKeyGrabber.h"
#include "util/Error.h"
#include "util/VirtualKeys.h"

THotKeys::THotKeys(THotKeyGrabber& grabber, QObject* parent)
    : QObject(parent), grabber_(grabber) {
    connect(&grabber_, &THotKeyGrabber::pressed, this, &THotKeys::HotKeyPressed);
    connect(&grabber_, &THotKeyGrabber::descriptionChanged, this, &THotKeys::descriptionChanged);
}

THotKeys::~THotKeys() {
    UnregisterAll();
}

bool THotKeys::Available() const {
    return grabber_.Available();
}

QString THotKeys::Description() const {
    return grabber_.Description();
}

void THotKeys::SetWindowHandle(QWidget* window) {
    window_ = window;
}

void THotKeys::UnregisterAll() {
    while (!hotKeys_.empty()) {
        grabber_.Ungrab(hotKeys_.front()->id);
        hotKeys_.erase(hotKeys_.begin());
    }
}

void THotKeys::AddHotKey(int keyCode, int modifiers, std::function<void()> callback) {
    if (!window_)
        throw TError(kNoWindowError);
    if (IndexOfKey(keyCode) != -1)
        throw TError(kAssignedError);
    auto hotKey = std::make_unique<TSingleHotKey>();
    hotKey->id = grabber_.IdentifierFor(QStringLiteral("HotKey") + QString::number(keyCode));
    hotKey->keyCode = keyCode;
    if (!grabber_.Grab(hotKey->id, keyCode, ShiftToModifiers(modifiers)))
        throw TError(kRefusedError);
    hotKey->callback = std::move(callback);
    hotKeys_.push_back(std::move(hotKey));
}

int THotKeys::IndexOfKey(int keyCode) const {
    for (size_t i = 0; i < hotKeys_.size(); ++i)
        if (hotKeys_[i]->keyCode == keyCode)
            return int(i);
    return -1;
}

int THotKeys::ShiftToModifiers(int modifiers) {
    int mask = 0;
    if (modifiers & VirtualKeys::kShiftModifier)
        mask |= 4;
    if (modifiers & VirtualKeys::kCtrlModifier)
        mask |= 2;
    if (modifiers & VirtualKeys::kAltModifier)
        mask |= 1;
    return mask;
}

void THotKeys::HotKeyPressed(int keyCode) {
    for (const auto& hotKey : hotKeys_) {
        if (hotKey->keyCode == keyCode) {
            // A copy: the callback may unregister the combinations.
            const std::function<void()> callback = hotKey->callback;
            callback();
            return;
        }
    }
}
