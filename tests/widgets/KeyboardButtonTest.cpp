/*
 * Checks that TKeyboardButton makes a mouse-only label usable from the keyboard and by screen
 * readers, and that the naming helpers give controls their accessible names. The fixture offers a
 * text box followed by a label; Make turns the label into a button whose action counts presses.
 * Keys are sent after Tab has reached the label, while screen reader requests go through Qt's
 * accessibility interface and take effect only when events are processed. The windows must be
 * active, since focus and shortcuts depend on it.
 */
#include "widgets/KeyboardButton.h"

#include "widgets/AccessibleNames.h"
#include "widgets/ClickLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Kind = TKeyboardButton::Kind;

// Supplies a part of the generated test names, so the results must stay within letters, digits and
// underscores.
std::string KindName(Kind kind) {
    switch (kind) {
    case Kind::Button:
        return "Button";
    case Kind::MenuButton:
        return "MenuButton";
    case Kind::Link:
        return "Link";
    case Kind::Expander:
        return "Expander";
    }
    // Reached only for a value outside the listed kinds. With no default case in the switch,
    // compilers can warn when a new kind is not handled.
    return "Unknown";
}

// A window with a text box and, after it, a command label that only the
// mouse could click before it was made a keyboard button.
class KeyboardButtons : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 80);
        // Created before the label because Qt's tab order follows the order of creation, which
        // makes the label the next stop after the box.
        field = new QLineEdit(&window);
        label = new TClickLabel(QStringLiteral("Create New Tab"), &window);
        label->setGeometry(0, 40, 120, 20);
        window.show();
        window.activateWindow();
        // Without an active window focusWidget() would not report the box or the label, and the
        // tests would fail for reasons unrelated to the button.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Call it at most once per test, after any check of the plain label. The action only counts,
    // so a test can tell one press from none or from two.
    TKeyboardButton* Make(Kind kind = Kind::Button) {
        return TKeyboardButton::Make(label, kind, QStringLiteral("Create New Tab"),
                                     QStringLiteral("Adds a tab"), [this] { ++presses; });
    }

    // Tab from the text box: where the focus goes.
    QWidget* TabFromField() {
        // Starts from a known focus. The result can be the box itself when Tab finds no other
        // stop, as with a disabled label.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        return QApplication::focusWidget();
    }

    QAccessibleInterface* Accessible() const {
        // Asked for anew on every call, because the answer for the same label changes from static
        // text to a button once Make has run.
        return QAccessible::queryAccessibleInterface(label);
    }

    QWidget window;
    QLineEdit* field = nullptr;
    TClickLabel* label = nullptr;
    int presses = 0;
};

// One key stroke on a button of one kind, with the number of presses it should cause: 1 if the key
// works, 0 if it is ignored.
struct KeyCase {
    Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int presses;
};

class PressKeys : public KeyboardButtons, public ::testing::WithParamInterface<KeyCase> {};

} // namespace

TEST_P(PressKeys, PressTheButtonThatTabReached) {
    const KeyCase c = GetParam();
    Make(c.kind);
    // Stops here if Tab missed the label; otherwise a count of 0 could pass for the wrong reason.
    ASSERT_EQ(TabFromField(), label);
    QTest::keyClick(label, c.key, c.modifiers);
    EXPECT_EQ(presses, c.presses);
}

// Space, Return and the keypad's Enter press, but not together with Ctrl. Alt+Down belongs to menu
// buttons alone, and they ignore Down without Alt.
INSTANTIATE_TEST_SUITE_P(
    Keys, PressKeys,
    ::testing::Values(KeyCase{Kind::Button, Qt::Key_Space, Qt::NoModifier, 1},
                      KeyCase{Kind::Button, Qt::Key_Return, Qt::NoModifier, 1},
                      KeyCase{Kind::Button, Qt::Key_Enter, Qt::KeypadModifier, 1},
                      KeyCase{Kind::Link, Qt::Key_Return, Qt::NoModifier, 1},
                      KeyCase{Kind::Button, Qt::Key_Space, Qt::ControlModifier, 0},
                      KeyCase{Kind::Button, Qt::Key_A, Qt::NoModifier, 0},
                      KeyCase{Kind::Button, Qt::Key_Down, Qt::AltModifier, 0},
                      KeyCase{Kind::MenuButton, Qt::Key_Down, Qt::AltModifier, 1},
                      KeyCase{Kind::MenuButton, Qt::Key_Down, Qt::NoModifier, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        // The index keeps names unique, and the plus sign in a key's text is replaced because
        // GoogleTest does not accept it. The eighth case becomes 7_MenuButton_Alt_Down_presses.
        return std::to_string(info.index) + "_" + KindName(info.param.kind) + "_" +
               QKeySequence(QKeyCombination(info.param.modifiers, info.param.key))
                   .toString()
                   .replace(QLatin1Char('+'), QLatin1Char('_'))
                   .toStdString() +
               (info.param.presses ? "_presses" : "_ignored");
    });

TEST_F(KeyboardButtons, AClickStillWorksWithoutTakingTheFocus) {
    Make();
    field->setFocus();
    int clicks = 0;
    // Counts the label's own signal rather than the button's action, to show that becoming a
    // button leaves mouse clicks working.
    QObject::connect(label, &TClickLabel::clicked, [&] { ++clicks; });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(KeyboardButtons, ADisabledButtonIsPassedByAndNeverPressed) {
    TKeyboardButton* button = Make();
    label->setEnabled(false);
    // Tab goes round the window and comes back to the box, since the disabled label is skipped.
    EXPECT_EQ(TabFromField(), field) << "the only other stop";
    button->Press();
    QAccessible::queryAccessibleInterface(label)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    // A screen reader's press is carried out later, so without this step the count would be 0 even
    // if the request had been accepted.
    QApplication::processEvents();
    EXPECT_EQ(presses, 0);
}

TEST_F(KeyboardButtons, TheFocusIsMarkedWithDots) {
    Make();
    field->setFocus();
    // Taken with the focus in the box, so the focus mark is the difference between the two
    // pictures.
    const QImage plain = label->grab().toImage();
    ASSERT_EQ(TabFromField(), label);
    const QImage marked = label->grab().toImage();
    EXPECT_NE(plain, marked);
    // The dots may begin with either colour at the corner, so both are accepted; the label's
    // ordinary colours in between are not.
    const QColor corner = marked.pixelColor(0, 0);
    EXPECT_TRUE(corner == Qt::black || corner == Qt::white) << corner.name().toStdString();
}

struct RoleCase {
    Kind kind;
    QAccessible::Role role;
};

class ScreenReaders : public KeyboardButtons, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(ScreenReaders, ReadAButtonOfItsKindThatPressesOnceTheirRequestIsAnswered) {
    ASSERT_EQ(Accessible()->role(), QAccessible::StaticText) << "a label before";
    Make(GetParam().kind);
    // Queried again after Make, as the interface seen before described a plain label.
    QAccessibleInterface* button = Accessible();
    EXPECT_EQ(button->role(), GetParam().role);
    EXPECT_EQ(button->text(QAccessible::Name), "Create New Tab");
    EXPECT_EQ(button->text(QAccessible::Description), "Adds a tab");
    EXPECT_TRUE(button->state().focusable);
    EXPECT_EQ(button->childCount(), 0) << "its caption is no part of its own";
    ASSERT_NE(button->actionInterface(), nullptr);
    const QString press = QAccessibleActionInterface::pressAction();
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(press));
    // doAction returns before the action runs. The press waits in the event queue, so an action
    // that opens a dialog, say, cannot block the screen reader's call.
    button->actionInterface()->doAction(press);
    EXPECT_EQ(presses, 0) << "not while the screen reader waits for the answer";
    QApplication::processEvents();
    EXPECT_EQ(presses, 1);
}

// An expander shares the push button's role; what sets it apart is its expandable state, which has
// its own test.
INSTANTIATE_TEST_SUITE_P(Kinds, ScreenReaders,
                         ::testing::Values(RoleCase{Kind::Button, QAccessible::PushButton},
                                           RoleCase{Kind::MenuButton, QAccessible::ButtonMenu},
                                           RoleCase{Kind::Link, QAccessible::Link},
                                           RoleCase{Kind::Expander, QAccessible::PushButton}),
                         [](const ::testing::TestParamInfo<RoleCase>& info) {
                             return KindName(info.param.kind);
                         });

TEST_F(KeyboardButtons, AnExpanderSaysWhetherItsPartIsShown) {
    bool shown = true;
    // The callback is asked on each query, so changing the local variable is enough and no notice
    // to the button is needed.
    Make(Kind::Expander)->SetExpandedState([&] { return shown; });
    EXPECT_TRUE(Accessible()->state().expandable);
    EXPECT_TRUE(Accessible()->state().expanded);
    shown = false;
    EXPECT_FALSE(Accessible()->state().expanded);
    EXPECT_TRUE(Accessible()->state().collapsed);
}

TEST(AccessibleNames, ACaptionLosesItsMnemonicColonAndBlanks) {
    // One ampersand marks a mnemonic and is dropped, while a doubled one stands for a real one.
    // Blanks inside stay. The last case needs the outer blanks removed before the colon, which is
    // otherwise not at the end.
    const std::pair<const char*, const char*> cases[] = {
        {"&Subject:", "Subject"},
        {"Ca&tegory:", "Category"},
        {" Hot key ", "Hot key"},
        {"R&&D", "R&D"},
        {"Remind me again in", "Remind me again in"},
        {" When due: ", "When due"}};
    for (const auto& [caption, name] : cases)
        EXPECT_EQ(CaptionAsName(QString::fromUtf8(caption)), QString::fromUtf8(name)) << caption;
}

TEST(AccessibleNames, ALabelGivesItsFieldTheKeyToItsLetterAndItsName) {
    QWidget window;
    // Holds the focus first, so that Alt+S has to move it to the subject field.
    auto* other = new QLineEdit(&window);
    auto* label = new QLabel(QStringLiteral("&Subject:"), &window);
    auto* subject = new QLineEdit(&window);
    LabelField(label, subject, QStringLiteral("What the task is"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(subject->hasFocus());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(subject);
    EXPECT_EQ(field->text(QAccessible::Name), "Subject");
    EXPECT_EQ(field->text(QAccessible::Description), "What the task is");
}

TEST(AccessibleNames, AControlLendsItsNameToItsListAndScrollBars) {
    QComboBox combo;
    // Must come before NameControl, since a combo box has a line edit only while it is editable.
    combo.setEditable(true);
    NameControl(&combo, QStringLiteral("Text to find"), QString());
    EXPECT_EQ(combo.view()->accessibleName(), "Text to find");
    EXPECT_EQ(combo.lineEdit()->accessibleName(), "Text to find");

    QPlainTextEdit notes;
    NameControl(&notes, QStringLiteral("Notes"), QStringLiteral("The task's notes"));
    for (const QScrollBar* bar : {notes.verticalScrollBar(), notes.horizontalScrollBar()}) {
        EXPECT_EQ(bar->accessibleName(), "Notes");
        // Only the start is compared, which leaves the rest of the wording free for each scroll
        // bar.
        EXPECT_TRUE(bar->accessibleDescription().startsWith("Scrolls Notes")) << bar->orientation();
    }
}
