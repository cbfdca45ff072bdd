#pragma once

#include <QString>
#include <QtGlobal>

// Key codes as the configuration file stores them: Windows virtual-key
// codes (letters and digits are the codes of their upper-case
// characters). One table maps them to Qt's keys, to X keysyms and to the
// names the program shows.
namespace VirtualKeys {

constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kAlt = 0x12;

// The stored code of a key Qt reports; keypad keys (with the keypad
// modifier) are the number pad's codes. 0 for a key the table lacks.
int FromQtKey(int qtKey, bool keypad);
// The stored code of an X keysym, 0 when the table lacks it.
int FromKeysym(quint32 keysym);
// The X keysym a stored code is grabbed by, 0 when the table lacks it.
quint32 ToKeysym(int code);

// The modifier set of a combination, as the configuration holds it.
enum Modifier : int { kShiftModifier = 1, kAltModifier = 2, kCtrlModifier = 4 };

// How a key is named to the user: letters and digits as themselves,
// other keys by name ("F3", "Home", "Space", "Num 5"); a code the table
// lacks as "Key" and its number.
QString Name(int code);

// A combination as the user reads it: "Shift + Ctrl + Alt + " in this
// order for the modifiers held, then the key's name; a code of 20 or less
// (no key, or a modifier alone) leaves the modifiers only ("Ctrl"), or
// nothing.
QString CombinationText(int code, int modifiers);

} // namespace VirtualKeys
