/*
 * Converts key codes between the stored form, Qt keys, X keysyms and the names shown to the user.
 * Letters, digits and function keys are consecutive in each numbering, so they are converted by
 * adding an offset; other keys are looked up in one constant table. The lookups scan that table
 * from the top and take the first match, so the order of its rows is part of the behaviour.
 * Nothing here changes shared state, and the functions can be called in any order.
 */
#include "util/VirtualKeys.h"

#include <array>

namespace VirtualKeys {
namespace {

// One code may have several rows: 0x0D stands for both Return and the keypad's Enter. Lookups from
// a code use the first of them, so the preferred keysym and name must come first.
struct TKeyRow {
    int code;        // virtual-key code
    // A row with 0 here is meant to be found by its keysym or its code, as the right Win key is.
    int qtKey;       // Qt::Key, 0 for none
    // Tells apart keys that share a Qt::Key: Key_0 is the digit, code 0x30, without this flag and
    // Num 0, code 0x60, with it.
    bool keypad;     // Qt reports it with the keypad modifier
    quint32 keysym;  // X keysym
    const char* name;
};

// Keys other than letters and digits. Keysyms are the values of X11's
// keysymdef.h, named in the comments.
constexpr std::array kKeys = {
    TKeyRow{0x08, Qt::Key_Backspace, false, 0xff08, "Backspace"},  // BackSpace
    TKeyRow{0x09, Qt::Key_Tab, false, 0xff09, "Tab"},               // Tab
    TKeyRow{0x0D, Qt::Key_Return, false, 0xff0d, "Enter"},          // Return
    TKeyRow{0x0D, Qt::Key_Enter, true, 0xff8d, "Enter"},            // KP_Enter
    TKeyRow{kShift, Qt::Key_Shift, false, 0xffe1, "Shift"},         // Shift_L
    TKeyRow{kControl, Qt::Key_Control, false, 0xffe3, "Ctrl"},      // Control_L
    TKeyRow{kAlt, Qt::Key_Alt, false, 0xffe9, "Alt"},               // Alt_L
    TKeyRow{0x13, Qt::Key_Pause, false, 0xff13, "Pause"},           // Pause
    TKeyRow{0x14, Qt::Key_CapsLock, false, 0xffe5, "Caps Lock"},    // Caps_Lock
    TKeyRow{0x1B, Qt::Key_Escape, false, 0xff1b, "Esc"},            // Escape
    TKeyRow{0x20, Qt::Key_Space, false, 0x0020, "Space"},           // space
    TKeyRow{0x21, Qt::Key_PageUp, false, 0xff55, "Page Up"},        // Prior
    TKeyRow{0x22, Qt::Key_PageDown, false, 0xff56, "Page Down"},    // Next
    TKeyRow{0x23, Qt::Key_End, false, 0xff57, "End"},               // End
    TKeyRow{0x24, Qt::Key_Home, false, 0xff50, "Home"},             // Home
    TKeyRow{0x25, Qt::Key_Left, false, 0xff51, "Left"},             // Left
    TKeyRow{0x26, Qt::Key_Up, false, 0xff52, "Up"},                 // Up
    TKeyRow{0x27, Qt::Key_Right, false, 0xff53, "Right"},           // Right
    TKeyRow{0x28, Qt::Key_Down, false, 0xff54, "Down"},             // Down
    TKeyRow{0x2C, Qt::Key_Print, false, 0xff61, "Print Screen"},    // Print
    TKeyRow{0x2D, Qt::Key_Insert, false, 0xff63, "Insert"},         // Insert
    TKeyRow{0x2E, Qt::Key_Delete, false, 0xffff, "Delete"},         // Delete
    TKeyRow{0x5B, Qt::Key_Meta, false, 0xffeb, "Win"},              // Super_L
    TKeyRow{0x5C, 0, false, 0xffec, "Right Win"},                   // Super_R
    TKeyRow{0x5D, Qt::Key_Menu, false, 0xff67, "Menu"},             // Menu
    TKeyRow{0x60, Qt::Key_0, true, 0xffb0, "Num 0"},                // KP_0
    TKeyRow{0x61, Qt::Key_1, true, 0xffb1, "Num 1"},
    TKeyRow{0x62, Qt::Key_2, true, 0xffb2, "Num 2"},
    TKeyRow{0x63, Qt::Key_3, true, 0xffb3, "Num 3"},
    TKeyRow{0x64, Qt::Key_4, true, 0xffb4, "Num 4"},
    TKeyRow{0x65, Qt::Key_5, true, 0xffb5, "Num 5"},
    TKeyRow{0x66, Qt::Key_6, true, 0xffb6, "Num 6"},
    TKeyRow{0x67, Qt::Key_7, true, 0xffb7, "Num 7"},
    TKeyRow{0x68, Qt::Key_8, true, 0xffb8, "Num 8"},
    TKeyRow{0x69, Qt::Key_9, true, 0xffb9, "Num 9"},                // KP_9
    TKeyRow{0x6A, Qt::Key_Asterisk, true, 0xffaa, "Num *"},         // KP_Multiply
    TKeyRow{0x6B, Qt::Key_Plus, true, 0xffab, "Num +"},             // KP_Add
    TKeyRow{0x6C, Qt::Key_Comma, true, 0xffac, "Num ,"},            // KP_Separator
    TKeyRow{0x6D, Qt::Key_Minus, true, 0xffad, "Num -"},            // KP_Subtract
    TKeyRow{0x6E, Qt::Key_Period, true, 0xffae, "Num ."},           // KP_Decimal
    TKeyRow{0x6F, Qt::Key_Slash, true, 0xffaf, "Num /"},            // KP_Divide
    TKeyRow{0x90, Qt::Key_NumLock, false, 0xff7f, "Num Lock"},      // Num_Lock
    TKeyRow{0x91, Qt::Key_ScrollLock, false, 0xff14, "Scroll Lock"}, // Scroll_Lock
    TKeyRow{0xBA, Qt::Key_Semicolon, false, 0x003b, ";"},           // semicolon
    TKeyRow{0xBB, Qt::Key_Equal, false, 0x003d, "="},               // equal
    TKeyRow{0xBC, Qt::Key_Comma, false, 0x002c, ","},               // comma
    TKeyRow{0xBD, Qt::Key_Minus, false, 0x002d, "-"},               // minus
    TKeyRow{0xBE, Qt::Key_Period, false, 0x002e, "."},              // period
    TKeyRow{0xBF, Qt::Key_Slash, false, 0x002f, "/"},               // slash
    TKeyRow{0xC0, Qt::Key_QuoteLeft, false, 0x0060, "`"},           // grave
    TKeyRow{0xDB, Qt::Key_BracketLeft, false, 0x005b, "["},         // bracketleft
    TKeyRow{0xDC, Qt::Key_Backslash, false, 0x005c, "\\"},          // backslash
    TKeyRow{0xDD, Qt::Key_BracketRight, false, 0x005d, "]"},        // bracketright
    TKeyRow{0xDE, Qt::Key_Apostrophe, false, 0x0027, "'"},          // apostrophe
};

// The 24 function keys take the codes 0x70 to 0x87 and the keysyms 0xffbe to 0xffd5, both without
// gaps, so the distance from F1 is the same in each numbering.
constexpr int kFirstFunctionKey = 0x70; // F1
constexpr int kFunctionKeys = 24;
constexpr quint32 kKeysymF1 = 0xffbe;

// Upper case only. The lower-case characters must not pass, because their numbers belong to other
// keys here: 'a' is 0x61, the code of Num 1.
bool IsLetter(int code) {
    return code >= 'A' && code <= 'Z';
}
bool IsDigit(int code) {
    return code >= '0' && code <= '9';
}
// The upper bound is exclusive: 0x87 (F24) passes and 0x88 does not.
bool IsFunctionKey(int code) {
    return code >= kFirstFunctionKey && code < kFirstFunctionKey + kFunctionKeys;
}

} // namespace

// Digits and letters are taken by offset only when they are off the keypad. Key_5 gives 0x35 here,
// but with the keypad flag it falls through to the table and gives 0x65.
int FromQtKey(int qtKey, bool keypad) {
    if (!keypad && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (!keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    // The keypad flag is ignored for function keys, as they have a single code each.
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
        return kFirstFunctionKey + (qtKey - Qt::Key_F1);
    // The keypad's own keys first, then the same key anywhere: a keypad
    // key without a keypad code of its own (Home with Num Lock off) is
    // that key.
    for (const TKeyRow& row : kKeys)
        if (row.qtKey == qtKey && row.keypad == keypad)
            return row.code;
    // This pass drops the keypad condition in both directions: Key_Asterisk reported without the
    // flag also ends here and gives 0x6A, its only row.
    for (const TKeyRow& row : kKeys)
        if (row.qtKey == qtKey)
            return row.code;
    return 0;
}

// Both cases of a letter lead to one code, so the state of Shift or Caps Lock does not matter:
// 0x61 ('a') and 0x41 ('A') both give 0x41.
int FromKeysym(quint32 keysym) {
    if (keysym >= 'a' && keysym <= 'z')
        return int(keysym - 'a' + 'A');
    // Upper-case letters and digits have keysyms equal to their codes. A keysym too large for int
    // turns negative in the cast and fails both range tests.
    if (IsLetter(int(keysym)) || IsDigit(int(keysym)))
        return int(keysym);
    // Keysym 0xffc0 is 2 above F1, which gives 0x72, the code of F3.
    if (keysym >= kKeysymF1 && keysym < kKeysymF1 + kFunctionKeys)
        return kFirstFunctionKey + int(keysym - kKeysymF1);
    // Return (0xff0d) and KP_Enter (0xff8d) both give 0x0D, so converting back with ToKeysym
    // cannot restore the keypad's key.
    for (const TKeyRow& row : kKeys)
        if (row.keysym == keysym)
            return row.code;
    return 0;
}

// Letters become the lower-case keysym, the one a key gives without Shift: 0x41 becomes 0x61.
// FromKeysym accepts it and returns the same code.
quint32 ToKeysym(int code) {
    if (IsLetter(code))
        return quint32(code - 'A' + 'a');
    if (IsDigit(code))
        return quint32(code);
    if (IsFunctionKey(code))
        return kKeysymF1 + quint32(code - kFirstFunctionKey);
    // The first row with the code wins, so 0x0D gives Return's keysym and not KP_Enter's. Moving
    // the rows would change the key that is grabbed.
    for (const TKeyRow& row : kKeys)
        if (row.code == code)
            return row.keysym;
    return 0;
}

QString Name(int code) {
    if (IsLetter(code) || IsDigit(code))
        return QString(QChar(code));
    // Function keys count from 1, hence the added one: 0x72 - 0x70 + 1 gives "F3".
    if (IsFunctionKey(code))
        return QStringLiteral("F%1").arg(code - kFirstFunctionKey + 1);
    for (const TKeyRow& row : kKeys)
        if (row.code == code)
            return QString::fromLatin1(row.name);
    // The number is decimal: code 0x07 reads "Key 7".
    return QStringLiteral("Key %1").arg(code);
}

// Each modifier adds its own " + ", which then joins it to whatever follows. Modifiers 5 (Shift
// and Ctrl) with code 0x70 read "Shift + Ctrl + F1".
QString CombinationText(int code, int modifiers) {
    QString text;
    if (modifiers & kShiftModifier)
        text += QStringLiteral("Shift + ");
    if (modifiers & kCtrlModifier)
        text += QStringLiteral("Ctrl + ");
    if (modifiers & kAltModifier)
        text += QStringLiteral("Alt + ");
    // 20 is 0x14, so the codes of Shift, Ctrl and Alt (0x10 to 0x12) lie below the limit and are
    // not named a second time after their modifier.
    constexpr int kLastNonKey = 20;
    // Only the low 16 bits of the code count, both in this test and in the name below.
    if (quint16(code) <= kLastNonKey) {
        // Removes the " + " left after the last modifier, so "Ctrl + " becomes "Ctrl". With no
        // modifiers the text is empty and stays so.
        text.chop(3);
        return text;
    }
    return text + Name(quint16(code));
}

} // namespace VirtualKeys
