#include "../sync/RadicaleServer.h"
#include "data/DataU.h"
#include "support/ModalWindows.h"
#include "support/ProgramFixture.h"
#include "sync/SyncStatus.h"
#include "ui/dialogs/OptionsF.h"
#include "ui/dialogs/SyncPage.h"
#include "ui/main/MainActions.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// The options' "Sync" page in the running program, reached from the
// toolbar, against a real Radicale: what OK and Cancel leave in the data
// files, and what the program tells the sync.

namespace {

const QByteArray kTasks = R"(<ToDoData><TaskData>
<ToDo><Tab>0</Tab><Subject>Report</Subject><Completed>0</Completed><UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>1</Priority><Category/><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description/><Attachment/></ToDo>
<ToDo><Tab>1</Tab><Subject>Lawn</Subject><Completed>0</Completed><UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>1</Priority><Category/><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description/><Attachment/></ToDo>
<ToDo><Tab>1</Tab><Subject>Fence</Subject><Completed>0</Completed><UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>1</Priority><Category/><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>0</UseSound><Sound/><SysTrayNotify>0</SysTrayNotify></Reminder><Description/><Attachment/></ToDo>
</TaskData><Categories/><Tabs><ATab><Title>Work</Title><Color>1</Color></ATab><ATab><Title>Home</Title><Color>1</Color></ATab></Tabs></ToDoData>
)";

class ProgramSyncPage : public TProgramFixture {
protected:
    void SetUp() override {
        if (!TRadicaleServer::Available())
            GTEST_SKIP() << "Radicale or python3-caldav is not installed";
        ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
        RunPeer(server, {"mkcal", "chores"});
        WriteConfiguration(QuietConfiguration());
        WriteTasks(kTasks);
    }
    void Make() {
        Start();
        changes = std::make_unique<QSignalSpy>(&Options(), &TOptionsForm::syncAccountChanged);
    }

    TOptionsForm& Options() const { return windows->OptionsForm(); }
    TSyncPage& Page() const { return *Options().findChild<TSyncPage*>(); }
    template <class Widget> Widget* Control(const char* name) const {
        auto* control = Options().findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Opens the options from the toolbar's command, clicks the "Sync" tab
    // and hands the dialog to `answer`, which closes it.
    void InSyncPage(const std::function<void()>& answer) {
        ASSERT_TRUE(AnswerModal([this] { Main().Actions()->OptionsTBX->trigger(); },
                                [&](QWidget* modal) {
                                    ASSERT_EQ(modal, &Options());
                                    QTabBar* bar = Control<QTabWidget>("PageControl1")->tabBar();
                                    ASSERT_EQ(bar->tabText(2), "Sync");
                                    QTest::mouseClick(bar, Qt::LeftButton, {},
                                                      bar->tabRect(2).center());
                                    ASSERT_TRUE(Page().isVisible());
                                    answer();
                                }));
    }
    void Click(const char* name) {
        QTest::mouseClick(Control<QAbstractButton>(name), Qt::LeftButton);
    }
    void Type(const char* name, const QString& text) {
        auto* edit = Control<QLineEdit>(name);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    void WaitUntilIdle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Page().Busy(); }, 20000)) << "still busy";
    }
    // Connects with the typed account and picks "chores" for the first tab.
    void ConnectAndChooseChores() {
        Type("SyncServerEdit", server.Root().toString());
        Type("SyncUserEdit", TRadicaleServer::kUser);
        Type("SyncPasswordEdit", TRadicaleServer::kPassword);
        Click("FindCalendarsButton");
        WaitUntilIdle();
        auto* choice = Control<QComboBox>("TabCalendarCombo0");
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_Down);
        ASSERT_EQ(choice->currentText(), "chores");
    }
    // Every file of the data folder that holds `text`.
    QStringList FilesHolding(const QByteArray& text) const {
        QStringList holding;
        QDirIterator files(folder.Root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                holding << file.fileName();
        }
        return holding;
    }

    TRadicaleServer server;
    std::unique_ptr<QSignalSpy> changes;
};

TEST_F(ProgramSyncPage, OkKeepsTheAccountAndTheTabsCalendarInTheFilesAndNeverThePassword) {
    Make();
    InSyncPage([&] {
        ConnectAndChooseChores();
        Click("OkButton");
    });
    EXPECT_EQ(changes->size(), 1) << "the sync hears of the new account";
    Quit();

    const QByteArray data = folder.Read("Data.xml");
    EXPECT_TRUE(data.contains("<Server>" + server.Root().toEncoded() + "</Server>")) << data.data();
    EXPECT_TRUE(data.contains("<User>tester</User>"));
    EXPECT_TRUE(
        folder.Read("Tasks.xml")
            .contains("<Calendar>" + server.CalendarUrl("chores").toEncoded() + "</Calendar>"));
    EXPECT_TRUE(folder.Read("Tasks.xml").contains("<CalendarName>chores</CalendarName>"));
    EXPECT_EQ(FilesHolding(TRadicaleServer::kPassword), QStringList());
    EXPECT_EQ(FilesHolding(QByteArray(TRadicaleServer::kPassword).toBase64()), QStringList());

    Make();
    InSyncPage([&] {
        EXPECT_EQ(Control<QLineEdit>("SyncPasswordEdit")->text(), "");
        EXPECT_EQ(Control<QComboBox>("TabCalendarCombo0")->currentText(), "chores")
            << "by the name kept beside the address, before the server is asked";
        Type("SyncUserEdit", "somebody");
        Click("CancelButton");
    });
    EXPECT_EQ(changes->size(), 0) << "Cancel changes nothing";
    EXPECT_EQ(files->Settings().Sync().User(), "tester");
}

// The program may be killed right after OK: the account reaches Data.xml
// with the tabs' calendars, not at the program's end. The other settings
// still wait for the end.
TEST_F(ProgramSyncPage, OkStoresTheAccountAtOnceSoThatAKillLosesNothing) {
    Make();
    const bool checksUpdates = files->Settings().CheckForUpdates();
    InSyncPage([&] {
        ConnectAndChooseChores();
        QTabBar* bar = Control<QTabWidget>("PageControl1")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        Click("UpdateCB");
        Click("OkButton");
    });
    ASSERT_EQ(changes->size(), 1);

    const QByteArray data = folder.Read("Data.xml");
    EXPECT_TRUE(data.contains("<Server>" + server.Root().toEncoded() + "</Server>")) << data.data();
    EXPECT_TRUE(data.contains("<User>tester</User>"));
    EXPECT_TRUE(data.contains("<Interval>5</Interval>")) << "always a number";
    const QByteArray tasks = folder.Read("Tasks.xml");
    EXPECT_TRUE(
        tasks.contains("<Calendar>" + server.CalendarUrl("chores").toEncoded() + "</Calendar>"));
    EXPECT_TRUE(tasks.contains("<CalendarLink>")) << "the tab's calendar is a new link";

    // Killed: started again from the files as they are, without a save.
    Make();
    EXPECT_EQ(files->Settings().CheckForUpdates(), checksUpdates)
        << "the other settings are kept at the end, as always";
    EXPECT_EQ(files->Settings().Sync().Server(), server.Root().toString());
    EXPECT_TRUE(Main().Actions()->SyncNowItem->isVisible()) << "sync is alive";
}

TEST_F(ProgramSyncPage, ACertificateToTrustGrowsTheDialogRatherThanSqueezeTheFields) {
    Make();
    InSyncPage([&] {
        const int designHeight = Options().height();
        TSyncStatus status;
        status.lastFailure = QStringLiteral("The certificate of dav.example.com is not trusted.");
        status.untrustedCertificate = QByteArray(64, 'c');
        Options().ShowSyncStatus(status);
        QApplication::processEvents();
        EXPECT_GT(Options().height(), designHeight);
        for (const QLineEdit* field : Page().findChildren<QLineEdit*>()) {
            if (field->isVisible() && field->objectName().startsWith("Sync")) {
                EXPECT_GE(field->height(), field->minimumSizeHint().height())
                    << field->objectName().toStdString();
            }
        }
        EXPECT_TRUE(Control<QPushButton>("TrustCertificateButton")->isVisible());

        Options().ShowSyncStatus(TSyncStatus{});
        QApplication::processEvents();
        EXPECT_EQ(Options().height(), designHeight) << "and back when it is gone";
        Click("CancelButton");
    });
}

TEST_F(ProgramSyncPage, RemovingTheAccountKeepsEveryTask) {
    Make();
    InSyncPage([&] {
        ConnectAndChooseChores();
        Click("OkButton");
    });
    InSyncPage([&] {
        boxes.Queue(TMessageBoxes::Answer::Yes);
        Click("RemoveAccountButton");
        Click("OkButton");
    });
    EXPECT_EQ(changes->size(), 2);
    Quit();

    Make();
    const TXMLToDoDataType tasks = files->Tasks().ToDoData();
    EXPECT_EQ(tasks.TaskData().Count(), 3) << "every task stays";
    EXPECT_EQ(tasks.Tabs().ATab(0).Calendar(), "");
    EXPECT_EQ(files->Settings().Sync().Server(), "");
    EXPECT_EQ(Main().TaskList()->Model()->rowCount(), 1) << "the first tab still shows its task";
}

// A keyboard user from the main window to the chosen calendar and back,
// without the mouse: the Tab key goes down the page as it reads, and
// "Remove account" asks before it clears anything.
TEST_F(ProgramSyncPage, TheKeyboardAloneSetsUpTheAccountAndGoesDownThePageInOrder) {
    Make();
    const auto focus = [] {
        return QApplication::focusWidget();
    };
    const auto focusName = [&] {
        return focus() ? focus()->objectName().toStdString() : std::string("none");
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_NE(focus(), nullptr);
        QTest::keyClick(focus(), key, modifiers);
    };
    const bool answered = AnswerModal(
        [&] {
            QTest::keyClick(&Main(), Qt::Key_F, Qt::AltModifier);
            QWidget* file = QApplication::activePopupWidget();
            ASSERT_NE(file, nullptr) << "Alt+F opens the File menu";
            QTest::keyClick(file, Qt::Key_O); // Options...
        },
        [&](QWidget* modal) {
            ASSERT_EQ(modal, &Options());
            ASSERT_TRUE(WaitForFocusIn(modal));
            // Tab to the page tabs, Right twice to "Sync", Tab into the page.
            for (int i = 0; i < 20 && focusName() != "qt_tabwidget_tabbar"; ++i)
                press(Qt::Key_Tab);
            ASSERT_EQ(focusName(), "qt_tabwidget_tabbar");
            press(Qt::Key_Right);
            press(Qt::Key_Right);
            ASSERT_TRUE(Page().isVisible()) << "the Sync page";
            press(Qt::Key_Tab);
            ASSERT_EQ(focusName(), "SyncServerEdit");

            QTest::keyClicks(focus(), server.Root().toString());
            press(Qt::Key_Tab);
            ASSERT_EQ(focusName(), "SyncUserEdit");
            QTest::keyClicks(focus(), TRadicaleServer::kUser);
            press(Qt::Key_Tab);
            ASSERT_EQ(focusName(), "SyncPasswordEdit");
            QTest::keyClicks(focus(), TRadicaleServer::kPassword);
            press(Qt::Key_Tab);
            ASSERT_EQ(focus(), Control<QSpinBox>("SyncIntervalEdit")) << focusName();
            press(Qt::Key_Tab);
            ASSERT_EQ(focusName(), "FindCalendarsButton");
            press(Qt::Key_Space);
            WaitUntilIdle();
            EXPECT_EQ(focusName(), "TabCalendarCombo0") << "on to choosing the calendars";

            auto* first = Control<QComboBox>("TabCalendarCombo0");
            press(Qt::Key_Down);
            EXPECT_EQ(first->currentText(), "chores");

            // Down the page from its first field, as the Tab key goes.
            press(Qt::Key_S, Qt::AltModifier);
            ASSERT_EQ(focusName(), "SyncServerEdit") << "Alt+S: the server";
            std::vector<std::string> order{focusName()};
            for (int i = 0; i < 9; ++i) {
                press(Qt::Key_Tab);
                order.push_back(focusName());
            }
            EXPECT_EQ(order, (std::vector<std::string>{"SyncServerEdit", "SyncUserEdit",
                                                       "SyncPasswordEdit", "SyncIntervalEdit",
                                                       "FindCalendarsButton", "TabCalendarCombo0",
                                                       "TabCalendarCombo1", "RemoveAccountButton",
                                                       "OkButton", "CancelButton"}));
            // Back up with Shift+Tab to "Remove account".
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(focusName(), "RemoveAccountButton");

            boxes.Queue(TMessageBoxes::Answer::No);
            press(Qt::Key_Space);
            ASSERT_EQ(boxes.shown().size(), 1) << "asks first";
            EXPECT_EQ(boxes.shown().first().caption, "Confirm");
            EXPECT_EQ(boxes.shown().first().text, TSyncPage::kRemoveAccountQuestion);
            EXPECT_EQ(Control<QLineEdit>("SyncServerEdit")->text(), server.Root().toString());
            EXPECT_EQ(Control<QLineEdit>("SyncUserEdit")->text(), TRadicaleServer::kUser);
            EXPECT_EQ(first->currentText(), "chores") << "No leaves everything";

            boxes.Queue(TMessageBoxes::Answer::Yes);
            press(Qt::Key_Space);
            ASSERT_EQ(boxes.shown().size(), 2);
            EXPECT_EQ(Control<QLineEdit>("SyncServerEdit")->text(), "");
            EXPECT_EQ(Control<QLineEdit>("SyncUserEdit")->text(), "");
            EXPECT_EQ(first->currentText(), TSyncPage::kNotSynced);
            press(Qt::Key_Escape);
        });
    ASSERT_TRUE(answered) << "the options opened from the File menu";
    EXPECT_EQ(changes->size(), 0) << "Esc changes nothing";
}

} // namespace
