#include "app/ProgramWindowsFixture.h"
#include "support/ModalWindows.h"
#include "support/ReminderTasks.h"
#include "ui/main/MainF.h"
#include "ui/main/TabStrip.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>

// The program's windows used with the keyboard alone, and read as a screen
// reader reads them (the accessible interfaces Qt hands to AT-SPI).

namespace {

class KeyboardAndScreenReaders : public ProgramWindows {
protected:
    QWidget* Focus() const { return QApplication::focusWidget(); }
    QString FocusName() const { return Focus() ? Focus()->objectName() : QStringLiteral("none"); }

    // Where the focus goes from the task list, Tab by Tab, until it is back.
    QStringList TabRound() {
        View()->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(Focus(), Qt::Key_Tab);
            stops << FocusName();
            if (Focus() == View())
                break;
        }
        return stops;
    }

    // Gives `control` the focus as Tab would and presses `key` there.
    void PressOn(const char* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = Child(control);
        ASSERT_NE(target, nullptr) << control;
        // Back from a dialog, the window is active again only once the
        // window system says so.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
        target->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(Focus(), target) << control;
        QTest::keyClick(target, key, modifiers);
    }

    int CurrentTab() const { return Main().TabStrip()->CurrentTab(); }

    QAccessibleInterface* Cell(int row, int column) const {
        return QAccessible::queryAccessibleInterface(View())->tableInterface()->cellAt(row, column);
    }
};

} // namespace

TEST_F(KeyboardAndScreenReaders, TheWindowOpensInTheListAndTabGoesRoundItInReadingOrder) {
    Make();
    EXPECT_EQ(Focus(), View());
    EXPECT_EQ(TabRound(), (QStringList{"TheTabSet", "ProjRollover", "IWantToTitle", "Label2",
                                       "Label3", "Label4", "DaRollover1", "DaSortByPanel",
                                       "DaCategoryPanel", "TheToDoList"}));

    Main().IWantToTitleClick();
    EXPECT_EQ(TabRound(), (QStringList{"TheTabSet", "ProjRollover", "IWantToTitle", "DaRollover1",
                                       "DaSortByPanel", "DaCategoryPanel", "TheToDoList"}))
        << "the folded quick actions are passed by";

    WriteConfiguration(
        QuietConfiguration().replace("<WebSite/>", "<WebSite>korvane.example</WebSite>"));
    Start();
    EXPECT_EQ(TabRound(), (QStringList{"TheTabSet", "ProjRollover", "IWantToTitle", "Label2",
                                       "Label3", "Label4", "DaRollover1", "MenuLogo",
                                       "DaSortByPanel", "DaCategoryPanel", "TheToDoList"}))
        << "the maker's logo, while it leads to the web site";
}

TEST_F(KeyboardAndScreenReaders, TheListActsOnlyOnARowTheEyeCanSee) {
    Make();
    ASSERT_EQ(Focus(), View());
    EXPECT_TRUE(View()->SelectedRows().isEmpty());
    QTest::keyClick(View(), Qt::Key_Space);
    EXPECT_FALSE(List()->VisibleTasks()[0].Completed()) << "no row was chosen to tick";
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(View()->SelectedRows(), QList<int>{0}) << "the first Down chooses the first row";

    List()->RefreshTaskList();
    Child("DaCategoryPanel")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focus(), Qt::Key_Tab);
    ASSERT_EQ(Focus(), View());
    EXPECT_EQ(View()->SelectedRows(), QList<int>{0}) << "coming in by Tab chooses a row";
    QTest::keyClick(View(), Qt::Key_Space);
    EXPECT_TRUE(List()->VisibleTasks()[0].Completed()) << "the row that shows is ticked";
}

TEST_F(KeyboardAndScreenReaders, TheArrowKeysChooseATabAndCtrlPageKeysDoSoFromAnywhere) {
    Make();
    QTabBar* tabs = Main().TabStrip()->TheTabSet();
    const struct {
        QWidget* at;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } steps[] = {
        {tabs, Qt::Key_Right, {}, 1},
        {tabs, Qt::Key_Right, {}, 1},
        {tabs, Qt::Key_Left, {}, 0},
        {tabs, Qt::Key_End, {}, 1},
        {tabs, Qt::Key_Home, {}, 0},
        {View(), Qt::Key_PageDown, Qt::ControlModifier, 1},
        {View(), Qt::Key_PageDown, Qt::ControlModifier, 1},
        {View(), Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    for (const auto& s : steps) {
        s.at->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s.at, s.key, s.modifiers);
        EXPECT_EQ(CurrentTab(), s.tab) << QKeySequence(s.key).toString().toStdString();
        EXPECT_EQ(files->Settings().LastTab(), s.tab) << "chosen through the selection steps";
        EXPECT_EQ(Subjects(), s.tab == 0 ? (QStringList{"a", "b", "c"}) : QStringList{"w"})
            << "the list follows";
    }
    tabs->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tabs)->child(1)->text(QAccessible::Name),
              "Work")
        << "screen readers read the title without its padding";
}

struct MenuKeyCase {
    const char* control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QMenu* TMainActions::*menu;
};

class ChooserKeys : public KeyboardAndScreenReaders,
                    public ::testing::WithParamInterface<MenuKeyCase> {};

TEST_P(ChooserKeys, OpenTheirMenus) {
    const MenuKeyCase c = GetParam();
    Make();
    PressOn(c.control, c.key, c.modifiers);
    QMenu* menu = c.menu ? Main().Actions()->*c.menu : Main().TabStrip()->TabsPopup();
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChooserKeys,
    ::testing::Values(MenuKeyCase{"DaSortByPanel", Qt::Key_Space, {}, &TMainActions::SortByMenu},
                      MenuKeyCase{"DaCategoryPanel", Qt::Key_Down, Qt::AltModifier,
                                  &TMainActions::CategoryPopup},
                      MenuKeyCase{"ProjRollover", Qt::Key_Return, {}, nullptr}),
    [](const ::testing::TestParamInfo<MenuKeyCase>& info) {
        return std::string(info.param.control);
    });

TEST_F(KeyboardAndScreenReaders, SpaceAndEnterRunTheQuickActionsAndHideTheWindow) {
    Make();
    PressOn("Label4", Qt::Key_Space); // Create New Tab
    EXPECT_EQ(Main().TabStrip()->TabCount(), 3);
    EXPECT_EQ(Focus(), Main().TabStrip()->RenamerEdit()) << "the new tab is being renamed";
    QTest::keyClick(Focus(), Qt::Key_Return);

    boxes.Queue(TMessageBoxes::Answer::No);
    PressOn("Label3", Qt::Key_Return); // Purge Finished Tasks
    EXPECT_EQ(Shown(), QStringList{"Confirm: Are you sure you want to purge all completed task?"});

    EXPECT_EQ(CaptionOfModal([&] { PressOn("Label2", Qt::Key_Space); }), "Master Categories");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Focus() == Child("Label2"); }))
        << "the keyboard comes back to the command";

    PressOn("IWantToTitle", Qt::Key_Return);
    EXPECT_FALSE(files->Settings().IWantToVisible());
    QAccessibleInterface* title = QAccessible::queryAccessibleInterface(Child("IWantToTitle"));
    EXPECT_TRUE(title->state().collapsed) << "screen readers hear the panel fold";

    PressOn("DaRollover1", Qt::Key_Space);
    EXPECT_FALSE(Main().isVisible()) << "Hide";
}

TEST_F(KeyboardAndScreenReaders, ScreenReadersReadEachCellWithWhatTheEyeSeesInIt) {
    WriteConfiguration(QuietConfiguration());
    WriteTasks("<ToDoData><TaskData>"
               "<ToDo><Subject>Pay the rent</Subject><Tab>0</Tab><UseDueDate>1</UseDueDate>"
               "<DueDate>46000</DueDate><Priority>2</Priority><Category>Home</Category>"
               "<Completed>0</Completed></ToDo>"
               "<ToDo><Subject>Water the plants</Subject><Tab>0</Tab><UseDueDate>0</UseDueDate>"
               "<DueDate>0</DueDate><Priority>0</Priority><Category>Home</Category>"
               "<Completed>1</Completed></ToDo>"
               "<ToDo><Subject/><Tab>0</Tab><UseDueDate>0</UseDueDate><DueDate>0</DueDate>"
               "<Priority>1</Priority><Category/><Completed>0</Completed></ToDo>"
               "</TaskData><Categories><Category><Name>Home</Name><Image>5</Image></Category>"
               "</Categories><Tabs><ATab><Title>General</Title><Color>1</Color></ATab></Tabs>"
               "</ToDoData>");
    // Narrow enough that the priorities show their pictures only.
    Start({}, {320, 500});
    ASSERT_EQ(Subjects(), (QStringList{"", "Pay the rent", "Water the plants"}));
    const QString dueDay =
        QLocale::system().toString(ValueForms::DateFromDayNumber(46000), QLocale::ShortFormat);
    const struct {
        int row;
        int column;
        QString name;
        QString description;
    } cells[] = {
        {0, 0, "No subject", "Not finished"},
        {0, 1, "No category", ""},
        {0, 2, "Normal priority", ""},
        {1, 0, "Pay the rent", "Not finished, overdue"},
        {1, 2, "High priority", ""},
        {1, 3, dueDay, ""},
        {2, 0, "Water the plants", "Finished"},
        {2, 1, "Home", ""},
        {2, 2, "Low priority", ""},
        {2, 3, "No due date", ""},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.row) + ", " + std::to_string(c.column));
        QAccessibleInterface* cell = Cell(c.row, c.column);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->text(QAccessible::Name), c.name);
        EXPECT_EQ(cell->text(QAccessible::Description), c.description);
    }
    EXPECT_TRUE(Cell(2, 0)->state().checked) << "the tick of a finished task";
    EXPECT_FALSE(Cell(1, 0)->state().checked);
    EXPECT_EQ(List()->Model()->index(1, 2).data().toString(), "")
        << "the narrow column shows no text";
}

TEST_F(KeyboardAndScreenReaders, TheOptionsGoFromOkToCancelAsTheyStand) {
    Make();
    const bool answered = AnswerModal([&] { Main().Actions()->OptionsTBX->trigger(); },
                                      [&](QWidget* options) {
                                          ASSERT_TRUE(WaitForFocusIn(options));
                                          auto* ok = options->findChild<QWidget*>("OkButton");
                                          ok->setFocus(Qt::TabFocusReason);
                                          QTest::keyClick(ok, Qt::Key_Tab);
                                          EXPECT_EQ(FocusName(), "CancelButton");
                                          QTest::keyClick(Focus(), Qt::Key_Escape);
                                      });
    EXPECT_TRUE(answered);
}

TEST_F(KeyboardAndScreenReaders, TheReminderWindowIsReadAndAnsweredFromTheKeyboard) {
    WriteConfiguration(QuietConfiguration());
    // Due a second after the start, when the test moves the clock on.
    WriteTasks(ReminderTaskFile({{"Call the plumber", clock.Now().addSecs(1), true, false,
                                  QStringLiteral("Ask about Tuesday")}}));
    Start();
    const bool answered = AnswerModal(
        [&] { Tick(); },
        [&](QWidget* reminder) {
            ASSERT_TRUE(WaitForFocusIn(reminder));
            EXPECT_EQ(FocusName(), "CloseBtn");
            QTest::keyClick(reminder, Qt::Key_R, Qt::AltModifier);
            auto* again = reminder->findChild<QComboBox*>("RemindAgainCB");
            ASSERT_EQ(Focus(), again) << "Alt+R: Remind me again in";
            // A combo box is read by its label, then its choice.
            const auto labels =
                QAccessible::queryAccessibleInterface(again)->relations(QAccessible::Label);
            ASSERT_EQ(labels.size(), 1);
            EXPECT_EQ(labels.first().first->text(QAccessible::Name), "Remind me again in");
            QTest::keyClick(again, Qt::Key_Down); // 10 minutes
            QTest::keyClick(reminder, Qt::Key_S, Qt::AltModifier);
            EXPECT_EQ(FocusName(), "SubjectEdit");
            QTest::keyClick(Focus(), Qt::Key_Escape);
        });
    ASSERT_TRUE(answered);
    const TXMLReminderType reminder = files->Tasks().ToDoData().TaskData().ToDo(0).Reminder();
    EXPECT_TRUE(reminder.Enabled());
    EXPECT_NEAR(reminder.Time(), ValueForms::DaysFromDateTime(clock.Now().addSecs(600)),
                1.0 / 24 / 60 / 60);
}
