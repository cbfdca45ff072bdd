#include "data/DataU.h"
#include "support/ProgramFixture.h"
#include "ui/dialogs/OptionsF.h"
#include "ui/main/MainActions.h"
#include "widgets/DaStickyFormU.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

// The options and the settings the program applies, on a desktop without
// global hot keys (the offscreen platform): the log-on entries, Cancel,
// and what the hot key box says there.

namespace {

class ProgramSettings : public TProgramFixture {
protected:
    void Make(const std::function<void(QByteArray&)>& edit = {}) {
        QByteArray configuration = QuietConfiguration();
        if (edit)
            edit(configuration);
        WriteConfiguration(configuration);
        Start();
    }
    TOptionsForm& Options() const { return windows->OptionsForm(); }
    template <class Widget> Widget* Control(const char* name) const {
        return Options().findChild<Widget*>(QLatin1String(name));
    }
    void InOptions(const std::function<void()>& answer) {
        ASSERT_TRUE(AnswerModal([this] { Main().Actions()->OptionsTBX3->trigger(); },
                                [&](QWidget*) { answer(); }));
    }
    QRadioButton* StartupChoice(int index) const {
        return Options().findChild<QWidget*>("StartupRG")->findChildren<QRadioButton*>().at(index);
    }
    QString UserEntry() const { return autostartHome.Path("autostart/Tasklume.desktop"); }
    QString SystemEntry() const { return autostartSystem.Path("autostart/Tasklume.desktop"); }
};

TEST_F(ProgramSettings, WithoutGlobalHotKeysTheOptionsSayWhyAndNothingIsTaken) {
    Make([](QByteArray& xml) {
        xml.replace("<HotKeyEnabled>0</HotKeyEnabled>", "<HotKeyEnabled>1</HotKeyEnabled>");
    });
    EXPECT_EQ(hotKeys->Count(), 0) << "nothing registered at start";
    EXPECT_TRUE(Shown().isEmpty()) << "and nothing reported";
    InOptions([&] {
        const QLabel* missing = Control<QLabel>("HotKeysMissingLabel");
        EXPECT_TRUE(missing->isVisible());
        EXPECT_EQ(missing->text(), TOptionsForm::kHotKeysMissing);
        EXPECT_FALSE(Control<QWidget>("HotKeyEnabledCB")->isEnabled());
        EXPECT_FALSE(Control<QWidget>("HotKeyEdit")->isEnabled());
        EXPECT_TRUE(Control<QRadioButton>("HotKeyEnabledCB")->isChecked()) << "the choice is kept";
        QTest::mouseClick(Control<QAbstractButton>("OkButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(files->Settings().HotKeyEnabled());
    EXPECT_EQ(hotKeys->Count(), 0);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(ProgramSettings, ANoKeyCodeShowsNoneAndCancelLeavesEverySettingAsItWas) {
    Make([](QByteArray& xml) { xml.replace("<Key>84</Key>", "<Key>17</Key>"); });
    const std::string before = files->Configuration().SaveToText();
    InOptions([&] {
        EXPECT_EQ(Control<QLineEdit>("HotKeyEdit")->text(), "None");
        EXPECT_TRUE(Control<QRadioButton>("HotKeyDisabledCB")->isChecked());
        StartupChoice(2)->setChecked(true);
        for (const char* box : {"UpdateCB", "StickWindowCB", "AlwaysOnTopCB", "SpecialFxCB"})
            Control<QCheckBox>(box)->toggle();
        Control<QRadioButton>("HotKeyEnabledCB")->setChecked(true);
        QTest::keyClick(&Options(), Qt::Key_Escape);
    });
    EXPECT_EQ(files->Configuration().SaveToText(), before);
    EXPECT_FALSE(Control<QWidget>("SpecialFxCB")->isVisibleTo(&Options())) << "never shown";
}

TEST_F(ProgramSettings, TheLogOnChoiceLeavesExactlyOneEntryWhereItBelongs) {
    Make();
    EXPECT_FALSE(QFile::exists(UserEntry()));
    const struct {
        int choice;
        bool user;
        bool system;
    } steps[] = {{1, true, false}, {1, true, false}, {2, false, true}, {0, false, false}};
    QDir().mkpath(autostartSystem.Path("autostart"));
    for (const auto& step : steps) {
        InOptions([&] {
            StartupChoice(step.choice)->setChecked(true);
            QTest::mouseClick(Control<QAbstractButton>("OkButton"), Qt::LeftButton);
        });
        EXPECT_EQ(files->Settings().OnStartup(), step.choice);
        EXPECT_EQ(QFile::exists(UserEntry()), step.user) << step.choice;
        EXPECT_EQ(QFile::exists(SystemEntry()), step.system) << step.choice;
    }
}

// A desktop whose hot keys are settled later, as the desktop portal's are:
// a grab is only sent, and the desktop's answer comes when the test says.
class TAnsweringLaterGrabber final : public THotKeyGrabber {
public:
    bool Available() const override { return true; }
    quint32 IdentifierFor(const QString&) override { return 1; }
    bool Grab(quint32, int code, int) override {
        grabs << code;
        Answer(QStringLiteral("Waiting"));
        return true;
    }
    void Ungrab(quint32) override {
        ++ungrabs;
        Answer({});
    }
    QString Description() const override { return description; }
    void Answer(const QString& text) {
        description = text;
        emit descriptionChanged();
    }

    QList<int> grabs;
    int ungrabs = 0;
    QString description;
};

// A native Wayland client: the compositor places the windows.
TEST_F(ProgramSettings, WhatTheDesktopGrantsLaterAndThatItPlacesTheWindowsShowInTheOptions) {
    TPlatformServices::Parts parts;
    auto grabber = std::make_unique<TAnsweringLaterGrabber>();
    TAnsweringLaterGrabber& desktop = *grabber;
    parts.hotKeys = std::move(grabber);
    services = std::make_unique<TPlatformServices>(std::move(parts));
    Make([](QByteArray& xml) {
        xml.replace("<HotKeyEnabled>0</HotKeyEnabled>", "<HotKeyEnabled>1</HotKeyEnabled>");
    });
    EXPECT_EQ(desktop.grabs, QList<int>{84});
    EXPECT_FALSE(Main().findChild<TDaStickyForm*>()->Active()) << "no snapping";
    EXPECT_TRUE(files->Settings().StickToBorders());

    InOptions([&] {
        Control<QTabWidget>("PageControl1")->setCurrentIndex(1);
        const QLabel* placed = Control<QLabel>("PlacedByDesktopLabel");
        EXPECT_TRUE(placed->isVisible());
        EXPECT_EQ(placed->text(), TOptionsForm::kPlacedByDesktop);
        EXPECT_FALSE(Control<QWidget>("StickWindowCB")->isEnabled());
        EXPECT_TRUE(Control<QCheckBox>("StickWindowCB")->isChecked()) << "the choice is kept";
        Control<QTabWidget>("PageControl1")->setCurrentIndex(0);
        const QLabel* granted = Control<QLabel>("HotKeyDescriptionLabel");
        EXPECT_TRUE(granted->isVisible());
        EXPECT_EQ(granted->text(), "Waiting");
        // The desktop answers while the dialog is open.
        desktop.Answer(QStringLiteral("The desktop granted the hot key: Meta+T"));
        EXPECT_EQ(granted->text(), "The desktop granted the hot key: Meta+T");
        EXPECT_FALSE(Control<QWidget>("HotKeysMissingLabel")->isVisible());
        QTest::mouseClick(Control<QAbstractButton>("OkButton"), Qt::LeftButton);
    });
    // OK binds afresh.
    EXPECT_EQ(desktop.ungrabs, 1);
    EXPECT_EQ(desktop.grabs, (QList<int>{84, 84}));
    EXPECT_TRUE(Shown().isEmpty());
}

} // namespace
