#pragma once

#include "data/DataU.h"

// The modifier set of the configured hot key (Shift 1, Alt 2, Ctrl 4), as
// the options show it and the hot key is taken with.
int HotKeyShiftState(const TXMLHotKeyType& hotKey);
