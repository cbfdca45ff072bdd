/*
 * Checks the two uses of stored key codes: the text shown for a key combination, and the
 * translation between a code, a Qt key and an X keysym. Both run as parameterized tables, so a new
 * key needs one more row. A last test holds the cases that do not map back to where they came
 * from.
 */
#include "util/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace VirtualKeys;

namespace {

struct TextCase {
    int code;
    int modifiers;
    const char* text;
};

class CombinationTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(CombinationTexts, ModifiersInTheOrderShiftCtrlAltThenTheKeysName) {
    EXPECT_EQ(CombinationText(GetParam().code, GetParam().modifiers), GetParam().text);
}

constexpr int kShiftCtrl = kShiftModifier | kCtrlModifier;
constexpr int kAll = kShiftModifier | kCtrlModifier | kAltModifier;

// A modifier key pressed as the key itself adds no second name, so kControl with Ctrl gives
// "Ctrl". Code 20 likewise leaves just "Alt", whereas 21 has no name and falls back to "Key 21".
// Code 0 without modifiers gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombinationTexts,
    ::testing::Values(TextCase{'T', kShiftCtrl, "Shift + Ctrl + T"},
                      TextCase{'T', kCtrlModifier | kAltModifier, "Ctrl + Alt + T"},
                      TextCase{0x72, kShiftModifier | kAltModifier, "Shift + Alt + F3"},
                      TextCase{'5', 0, "5"},
                      TextCase{0x65, kCtrlModifier, "Ctrl + Num 5"},
                      TextCase{0x24, kAll, "Shift + Ctrl + Alt + Home"},
                      TextCase{0x20, kCtrlModifier, "Ctrl + Space"},
                      TextCase{0xBA, kCtrlModifier, "Ctrl + ;"},
                      TextCase{kControl, kCtrlModifier, "Ctrl"},
                      TextCase{kShift, kShiftCtrl, "Shift + Ctrl"},
                      TextCase{20, kAltModifier, "Alt"},
                      TextCase{21, kAltModifier, "Alt + Key 21"},
                      TextCase{0, 0, ""},
                      // Only the low 16 bits are a key code.
                      TextCase{0x10000 + 'T', kCtrlModifier, "Ctrl + T"}));

// The keypad flag matters where Qt uses one key for two places: Qt::Key_5 with the flag set is
// 0x65, the code shown as "Num 5" above.
struct KeyCase {
    int code;
    int qtKey;
    bool keypad;
    quint32 keysym;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

// A row has to hold in both directions, so its keysym must be the one ToKeysym returns, such as
// the lower-case 't' for 'T'.
TEST_P(KeyTable, QtKeysAndKeysymsMapToTheStoredCodeAndBack) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(FromQtKey(c.qtKey, c.keypad), c.code);
    EXPECT_EQ(FromKeysym(c.keysym), c.code);
    EXPECT_EQ(ToKeysym(c.code), c.keysym);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyTable,
                         ::testing::Values(KeyCase{'T', Qt::Key_T, false, 't'},
                                           KeyCase{'0', Qt::Key_0, false, '0'},
                                           KeyCase{0x70, Qt::Key_F1, false, 0xffbe},
                                           KeyCase{0x87, Qt::Key_F24, false, 0xffd5},
                                           KeyCase{0x65, Qt::Key_5, true, 0xffb5},
                                           KeyCase{0x6B, Qt::Key_Plus, true, 0xffab},
                                           KeyCase{0x24, Qt::Key_Home, false, 0xff50},
                                           KeyCase{0x2E, Qt::Key_Delete, false, 0xffff},
                                           KeyCase{0xBC, Qt::Key_Comma, false, 0x2c},
                                           KeyCase{kAlt, Qt::Key_Alt, false, 0xffe9}));

// These mappings go one way: the keysyms 'T' and 't' share a code, and that code maps back to 't'.
// Unknown input gives 0 in either direction, so callers can take 0 as no key.
TEST(VirtualKeys, UpperCaseKeysymsAndKeypadKeysWithoutCodesOfTheirOwnAreTheSameKey) {
    EXPECT_EQ(FromKeysym('T'), 'T');
    EXPECT_EQ(FromQtKey(Qt::Key_Home, true), 0x24) << "keypad Home with Num Lock off";
    EXPECT_EQ(FromQtKey(Qt::Key_unknown, false), 0);
    EXPECT_EQ(FromKeysym(0x1234567), 0);
    EXPECT_EQ(ToKeysym(0x07), 0u);
}

} // namespace
