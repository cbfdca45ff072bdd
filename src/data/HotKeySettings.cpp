/*
 * Folds a hot key's Shift, Ctrl and Alt settings into one bit mask: Ctrl with Alt gives 6.
 */
#include "data/HotKeySettings.h"

#include "util/VirtualKeys.h"

int HotKeyShiftState(const TXMLHotKeyType& hotKey) {
    int modifiers = 0;
    if (hotKey.Shift())
        modifiers |= VirtualKeys::kShiftModifier;
    if (hotKey.Ctrl())
        modifiers |= VirtualKeys::kCtrlModifier;
    if (hotKey.Alt())
        modifiers |= VirtualKeys::kAltModifier;
    return modifiers;
}
