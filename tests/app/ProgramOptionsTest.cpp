#include "data/DataU.h"
#include "support/ProgramFixture.h"
#include "ui/dialogs/OptionsF.h"
#include "ui/main/MainActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The options through the running program on a real X server: the keys
// pressed in the hot key box, what OK stores and applies, and the hot key
// then pressed from outside the program.

namespace {

class ProgramOptions : public TProgramFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "global hot keys need a real X server";
    }
    void Make() {
        WriteConfiguration(QuietConfiguration());
        Start();
    }
    TOptionsForm& Options() const { return windows->OptionsForm(); }
    template <class Widget> Widget* Control(const char* name) const {
        return Options().findChild<Widget*>(QLatin1String(name));
    }
    QLineEdit* HotKeyEdit() const { return Control<QLineEdit>("HotKeyEdit"); }
    TXMLConfigurationType Settings() const { return files->Settings(); }
    // Opens the options from the File menu's command and hands the dialog
    // to `answer`, which closes it.
    void InOptions(const std::function<void()>& answer) {
        ASSERT_TRUE(AnswerModal([this] { Main().Actions()->OptionsTBX->trigger(); },
                                [&](QWidget* modal) {
                                    ASSERT_EQ(modal, &Options());
                                    answer();
                                }));
    }
    void Click(const char* name) {
        QTest::mouseClick(Control<QAbstractButton>(name), Qt::LeftButton);
    }
};

TEST_F(ProgramOptions, TheHotKeyBoxShowsWhatIsPressedWithTheModifiersInTheirOrder) {
    Make();
    InOptions([&] {
        EXPECT_EQ(Options().size(), QSize(366, 420)) << "the design's size: no note to hold";
        EXPECT_EQ(HotKeyEdit()->text(), "Ctrl + Alt + T") << "as configured";
        EXPECT_FALSE(HotKeyEdit()->isEnabled()) << "the hot key is disabled";
        Click("HotKeyEnabledCB");
        ASSERT_TRUE(HotKeyEdit()->isEnabled());
        HotKeyEdit()->setFocus();
        QTest::keyPress(HotKeyEdit(), Qt::Key_Control, Qt::ControlModifier);
        EXPECT_EQ(HotKeyEdit()->text(), "Ctrl");
        QTest::keyPress(HotKeyEdit(), Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(HotKeyEdit()->text(), "Shift + Ctrl");
        QTest::keyPress(HotKeyEdit(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyRelease(HotKeyEdit(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(HotKeyEdit()->text(), "Shift + Ctrl + T");
        QTest::keyClick(HotKeyEdit(), Qt::Key_F3, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_EQ(HotKeyEdit()->text(), "Shift + Alt + F3") << "named, not the letter r";
        QTest::keyPress(HotKeyEdit(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(HotKeyEdit(), Qt::Key_Alt, Qt::NoModifier);
        EXPECT_EQ(HotKeyEdit()->text(), "None") << "a modifier alone is no key";
        Click("CancelButton");
    });
    EXPECT_FALSE(Settings().HotKeyEnabled()) << "Cancel changes nothing";
    EXPECT_EQ(Settings().HotKey().Key(), 84);
}

TEST_F(ProgramOptions, OkStoresEverySettingAndTheHotKeyThenBringsTheWindowBack) {
    Make();
    InOptions([&] {
        Click("HotKeyEnabledCB");
        HotKeyEdit()->setFocus();
        QTest::keyClick(HotKeyEdit(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
        Control<QCheckBox>("AlwaysOnTopCB")->setChecked(true);
        Control<QCheckBox>("StickWindowCB")->setChecked(false);
        Click("OkButton");
    });
    const TXMLConfigurationType settings = Settings();
    EXPECT_TRUE(settings.HotKeyEnabled());
    EXPECT_EQ(settings.HotKey().Key(), 0x77);
    EXPECT_TRUE(settings.HotKey().Shift());
    EXPECT_TRUE(settings.HotKey().Ctrl());
    EXPECT_FALSE(settings.HotKey().Alt());
    EXPECT_TRUE(settings.AlwaysOnTop());
    EXPECT_TRUE(settings.SpecialFX()) << "the hidden box keeps the stored value";
    EXPECT_TRUE(Main().windowFlags() & Qt::WindowStaysOnTopHint) << "applied at once";
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();

    Main().hide();
    QProcess::execute("xdotool", {"key", "ctrl+shift+F8"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Main().isVisible(); }))
        << "the hot key brings the window back from the tray";
}

} // namespace
