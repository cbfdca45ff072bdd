#include "app/ProgramWindowsFixture.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

// The program's windows as start-up creates and wires them, driven by key
// presses and mouse clicks on the real controls.

TEST_F(ProgramWindows, AddEditAndViewDetailsOpenTheEditorInTheirModes) {
    Make();
    EXPECT_EQ(EditorOpenedBy([&] { QTest::keyClick(&Main(), Qt::Key_N, Qt::ControlModifier); }),
              "new");

    ClickRow(1);
    EXPECT_EQ(EditorOpenedBy([&] {
                  QTest::mouseClick(ToolButton(Main().Actions()->EditTaskTBX3), Qt::LeftButton);
              }),
              "edit b");

    ClickRow(0);
    QMenu* menu = Main().Actions()->ToDoPopup;
    emit View()->customContextMenuRequested(RowPoint(0));
    EXPECT_EQ(EditorOpenedBy([&] { ClickInMenu(menu, Main().Actions()->ViewDetailsTBX2); }),
              "view a");

    ClickRow(2);
    EXPECT_EQ(EditorOpenedBy([&] { QTest::keyClick(View(), Qt::Key_Return); }), "edit c");
}

TEST_F(ProgramWindows, F3FindsAndF9EditsTheMasterList) {
    Make();
    EXPECT_EQ(CaptionOfModal([&] { QTest::keyClick(&Main(), Qt::Key_F3); }), "Find");
    EXPECT_EQ(CaptionOfModal([&] { QTest::keyClick(&Main(), Qt::Key_F9); }), "Master Categories");
    EXPECT_EQ(CaptionOfModal([&] {
                  QTest::mouseClick(ToolButton(Main().Actions()->FindTBX3), Qt::LeftButton);
              }),
              "Find");
}

TEST_F(ProgramWindows, ExportWritesTheChosenFileAndPrintSaysWhyItCannotPrint) {
    Make();
    const QString target = folder.Path("tasks.csv");
    const bool answered = AnswerModal([&] { Main().Actions()->ExportTBX->trigger(); },
                                      [&](QWidget* modal) {
                                          auto* dialog = qobject_cast<QFileDialog*>(modal);
                                          ASSERT_NE(dialog, nullptr)
                                              << modal->metaObject()->className();
                                          dialog->selectFile(target);
                                          QMetaObject::invokeMethod(dialog, "accept");
                                      });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(folder.Exists("tasks.csv"));
    EXPECT_TRUE(folder.Read("tasks.csv").contains(";b;Work;"))
        << folder.Read("tasks.csv").constData();

    // The test machine has no printer: the command says so instead of
    // pretending to print.
    QTest::keyClick(&Main(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(boxes.shown().size(), 1) << Shown().join('\n').toStdString();
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_TRUE(boxes.shown()[0].text.contains("printer")) << Shown().join('\n').toStdString();
}

TEST_F(ProgramWindows, CommittingTheCategoryListRefillsTheFilterMenuAndTheEditor) {
    Make();
    EXPECT_EQ(FilterMenuEntries(), (QStringList{"All", "Work", "Home"}));
    EXPECT_EQ(EditorCategories(), (QStringList{"Work", "Home"}));

    boxes.Queue(TMessageBoxes::Answer::Yes); // reset to the defaults
    const bool answered = AnswerModal([&] { QTest::keyClick(&Main(), Qt::Key_F9); },
                                      [&](QWidget* modal) {
                                          auto& form = windows->CategoryForm();
                                          ASSERT_EQ(modal, &form);
                                          QTest::mouseClick(form.ResetButton(), Qt::LeftButton);
                                          QTest::mouseClick(form.OkButton(), Qt::LeftButton);
                                      });
    ASSERT_TRUE(answered);
    const QStringList defaults = {"Business",    "Personal", "Home",   "Shopping",
                                  "Phone Calls", "Meetings", "Travel", "Health",
                                  "Finance",     "Ideas",    "Family", "Hobbies"};
    EXPECT_EQ(FilterMenuEntries(), QStringList{"All"} + defaults);
    EXPECT_EQ(EditorCategories(), defaults);
}

TEST_F(ProgramWindows, ClosingKeepsTheSortAndFilterChoicesForTheNextStart) {
    Make();
    QHeaderView* header = View()->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
    Main().Actions()->CategoryPopup->actions().at(2)->trigger(); // "Work"
    const QStringList shown = Subjects();
    EXPECT_EQ(shown.size(), 2);
    Quit();
    EXPECT_TRUE(folder.Read("Data.xml").contains("<LastTaskSort>Priority</LastTaskSort>"));
    EXPECT_TRUE(folder.Read("Data.xml").contains("<LastTaskCategory>Work</LastTaskCategory>"));

    Start();
    EXPECT_EQ(Label("SortByDropDown"), "Priority");
    EXPECT_EQ(Label("CategoryDropDown"), "Work");
    EXPECT_TRUE(Main().Actions()->SortByItems[2]->isChecked());
    EXPECT_EQ(Subjects(), shown);
}

TEST_F(ProgramWindows, AStoredFilterCategoryThatNoLongerExistsStillFilters) {
    QByteArray configuration = QuietConfiguration();
    configuration.replace("<LastTaskCategory>All</LastTaskCategory>",
                          "<LastTaskCategory>Gone</LastTaskCategory>");
    WriteConfiguration(configuration);
    WriteTasks(TaskFile(kTasks));
    Start();
    EXPECT_EQ(Label("CategoryDropDown"), "Gone");
    EXPECT_TRUE(Subjects().isEmpty());
    EXPECT_EQ(Label("NoTasksLabel"), "No tasks are available in this category.");
    EXPECT_FALSE(FilterMenuEntries().contains("Gone")) << "the menu offers only real categories";
}

TEST_F(ProgramWindows, ADoubleClickOnTheEmptyListAddsATaskToTheCurrentTab) {
    Make({{"a"}});
    QTabBar* tabs = Main().TabStrip()->TheTabSet();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_TRUE(Subjects().isEmpty());
    QWidget* empty = Main().findChild<QWidget*>(QStringLiteral("NoTasksPanel"));
    ASSERT_TRUE(empty->isVisible());

    const bool answered = AnswerModal(
        [&] { QTest::mouseDClick(empty, Qt::LeftButton, {}, empty->rect().center()); },
        [&](QWidget* editor) {
            QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("SubjectEdit")),
                             QStringLiteral("on the second tab"));
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("OkButton")),
                              Qt::LeftButton);
        });
    ASSERT_TRUE(answered);
    EXPECT_EQ(Subjects(), QStringList{"on the second tab"});
    const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
    EXPECT_EQ(tasks.ToDo(tasks.Count() - 1).Tab(), 1) << "on the current tab";
    EXPECT_TRUE(folder.Read("Tasks.xml").contains("<Subject>on the second tab</Subject>"))
        << "saved at once";
}

TEST_F(ProgramWindows, CancelInTheEditorStillRebuildsAndSortsTheList) {
    Make();
    ASSERT_EQ(Subjects(), (QStringList{"a", "b", "c"}));
    // A change the list has not been rebuilt for yet.
    files->Tasks().ToDoData().TaskData().ToDo(1).SetSubject("z");
    ClickRow(1);
    EXPECT_EQ(EditorOpenedBy([&] { QTest::keyClick(View(), Qt::Key_Return); }), "edit b");
    EXPECT_EQ(Subjects(), (QStringList{"b", "c", "z"}));
    EXPECT_TRUE(View()->SelectedRows().isEmpty());
}

TEST_F(ProgramWindows, EveryQuickActionPictureRunsItsCommandWithAHandCursor) {
    Make();
    QWidget* createTab = Child("CreateNewTabImg");
    QWidget* purge = Child("PurgeTasksImg");
    QWidget* categories = Child("MasterCategoryListImg");
    ASSERT_TRUE(createTab && purge && categories);
    for (QWidget* picture : {createTab, purge, categories})
        EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor)
            << picture->objectName().toStdString();

    QTest::mouseClick(createTab, Qt::LeftButton);
    EXPECT_EQ(Main().TabStrip()->TheTabSet()->count(), 3);
    EXPECT_EQ(Main().TabStrip()->CurrentTab(), 2);

    boxes.Queue(TMessageBoxes::Answer::Yes);
    QTest::mouseClick(purge, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to purge all completed task?");
    EXPECT_FALSE(folder.Read("Tasks.xml").contains("<Subject>c</Subject>"));

    EXPECT_EQ(CaptionOfModal([&] { QTest::mouseClick(categories, Qt::LeftButton); }),
              "Master Categories");
}

TEST_F(ProgramWindows, TickingTheCheckBoxOfTheSelectedRowUpdatesTheMarkCommands) {
    Make();
    const TMainActions* a = Main().Actions();
    ClickRow(1); // b, unfinished
    ASSERT_TRUE(a->FinishedTBX->isEnabled());
    ASSERT_FALSE(a->UnfinishedTBX->isEnabled());

    ClickRow(1, 10); // on its check box
    ASSERT_TRUE(List()->VisibleTasks()[1].Completed()) << "the click ticked the box";
    EXPECT_FALSE(a->FinishedTBX->isEnabled());
    EXPECT_TRUE(a->UnfinishedTBX->isEnabled());

    QTest::keyClick(View(), Qt::Key_Space);
    ASSERT_FALSE(List()->VisibleTasks()[1].Completed());
    EXPECT_TRUE(a->FinishedTBX->isEnabled()) << "Space ticks it as a click does";
    EXPECT_FALSE(a->UnfinishedTBX->isEnabled());
}

TEST_F(ProgramWindows, EveryClickOnAColumnHeaderCountsEvenInQuickSuccession) {
    Make();
    QHeaderView* header = View()->header();
    const QPoint subject(header->sectionViewportPosition(0) + 5, header->height() / 2);
    ASSERT_EQ(Subjects(), (QStringList{"a", "b", "c"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, subject);
    EXPECT_EQ(Subjects(), (QStringList{"c", "b", "a"}));
    // A second click at once arrives as a double click.
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, subject);
    EXPECT_EQ(Subjects(), (QStringList{"a", "b", "c"})) << "the second click reversed it again";
}

// Exit from the tray icon's menu while a dialog is open (a tray host that
// speaks D-Bus keeps that menu usable): the dialog closes as if cancelled,
// the data is saved and the program ends.
TEST_F(ProgramWindows, ExitFromTheTrayMenuWhileADialogIsOpenCancelsItAndEnds) {
    Make();
    bool ended = false;
    QObject::connect(&Main(), &TMainForm::ended, [&] { ended = true; });
    const QByteArray before = folder.Read("Tasks.xml");
    bool cancelled = false;
    EXPECT_TRUE(AnswerModal([&] { QTest::keyClick(&Main(), Qt::Key_N, Qt::ControlModifier); },
                            [&](QWidget* editor) {
                                EXPECT_EQ(editor, &windows->TaskForm());
                                QTest::keyClicks(QApplication::focusWidget(), "never added");
                                Main().Actions()->ExitItem2->trigger();
                                cancelled = !editor->isVisible();
                            }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(Main().isVisible());
    EXPECT_FALSE(folder.Read("Tasks.xml").contains("never added"));
    EXPECT_EQ(folder.Read("Tasks.xml").count("<ToDo>"), before.count("<ToDo>"));
}

// At the end of the session nobody can answer a question: a save that fails
// then asks nothing, keeps the old file and still ends the program.
TEST_F(ProgramWindows, EndingWhenTheSaveFailsAsksNothingAndStillEnds) {
    Make();
    bool ended = false;
    QObject::connect(&Main(), &TMainForm::ended, [&] { ended = true; });
    // A folder where the task file should be: no file can replace it.
    ASSERT_TRUE(QFile::remove(folder.Path("Tasks.xml")));
    ASSERT_TRUE(QDir(folder.Root()).mkdir("Tasks.xml"));
    Main().EndNow();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(boxes.shown().empty()) << Shown().join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(folder.Path("Tasks.xml")).isDir());
}
