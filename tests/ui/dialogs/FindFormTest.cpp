/*
 * Runs the find dialog against the program's main window and task editor: it searches subjects and
 * notes, then follows results to the task's tab and row or into the editor. Make comes first in
 * the tests that use the fixture's dialog, as it writes the data, starts the program and connects
 * the edit request. WhileOpen shows the dialog modally and runs the steps inside its event loop,
 * since ShowFind blocks until it closes. Results are read from the view's model, their effects
 * from the main list's selection, the current tab and the task document.
 */
#include "data/TaskOperations.h"
#include "support/ProgramFixture.h"
#include "ui/common/TaskNavigator.h"
#include "ui/dialogs/FindF.h"
#include "ui/dialogs/TaskF.h"
#include "ui/main/MainF.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"
#include "widgets/DaColors.h"
#include "widgets/DaGradientU.h"
#include "widgets/DaPanelU.h"
#include "widgets/WindowUtils.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// One task for TaskFile. The tab is written as given, so a test can name a tab that doesn't exist,
// such as -1 or 7.
struct TaskSpec {
    const char* subject;
    int tab = 0;
    const char* category = "";
    const char* notes = "";
    bool completed = false;
};

// Builds the task document as text. The strings go in unescaped, so a subject or note must not
// contain characters such as & or <.
QByteArray TaskFile(const std::vector<TaskSpec>& tasks) {
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TaskSpec& t : tasks)
        xml +=
            "<ToDo><Subject>" + QByteArray(t.subject) + "</Subject><Tab>" +
            QByteArray::number(t.tab) +
            "</Tab><UseDueDate>0</UseDueDate><DueDate>0</DueDate><Priority>1</Priority>"
            "<Category>" +
            t.category +
            "</Category><Reminder><Enabled>0</Enabled><Time>0</Time><UseSound>1</UseSound><Sound/>"
            "<SysTrayNotify>0</SysTrayNotify></Reminder><Description>" +
            t.notes + "</Description><Attachment/><Completed>" + (t.completed ? "1" : "0") +
            "</Completed></ToDo>";
    // Two tabs are written whatever the tasks say, so 0 and 1 are the valid tab numbers in these
    // tests.
    return xml + "</TaskData><Categories><Category><Name>Work</Name><Image>3</Image></Category>"
                 "<Category><Name>Home</Name><Image>5</Image></Category></Categories><Tabs>"
                 "<ATab><Title>General</Title><Color>1</Color></ATab>"
                 "<ATab><Title>Work</Title><Color>1</Color></ATab></Tabs></ToDoData>\r\n";
}

// A find dialog over the program's main window and editor, joined to them
// as start-up joins the program's own. It is a window of its own, as the
// offscreen platform hands the pointer and the focus to top-level windows.
class FindDialog : public TProgramFixture {
protected:
    // The files are written before Start so that the program comes up with them. The dialog is
    // built afterwards, as it needs the main window and the loaded files.
    void Make(const std::vector<TaskSpec>& tasks) {
        WriteConfiguration(QuietConfiguration());
        WriteTasks(TaskFile(tasks));
        Start();
        main = &Main();
        list = main->TaskList();
        dialog = std::make_unique<TFindForm>(*files, Main());
        // The dialog only asks for a task to be edited; this connection is what brings up the
        // editor on a double click or Enter.
        QObject::connect(dialog.get(), &TFindForm::editTaskRequested, &windows->TaskForm(),
                         &TTaskForm::EditTask);
        find = dialog.get();
    }

    // A double click on a result, answered in the editor it opens: the
    // subject is noted and changed, then OK.
    void DoubleClickResult(int row) {
        // The first function triggers the editor, the second answers it. If no editor opens,
        // `edited` stays as it was, which the test of a deleted task relies on.
        AnswerModal(
            [&] {
                QTest::mouseDClick(find->ResultsLV()->viewport(), Qt::LeftButton, {},
                                   RowRect(row).center());
            },
            [&](QWidget* editor) {
                auto* subject = editor->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"));
                edited << subject->text();
                subject->setText(QStringLiteral("Renamed in the editor"));
                editor->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            });
    }

    // Opens the dialog as the program does, modally, runs `steps` while it
    // is open, then closes it with Esc from wherever the focus is.
    void WhileOpen(const std::function<void()>& steps) {
        bool ran = false;
        // Queued before ShowFind, so it fires inside the modal loop. The captured locals stay
        // valid because ShowFind returns only after the dialog has closed.
        QTimer::singleShot(0, find, [&] {
            steps();
            ran = true;
            QWidget* focus = QApplication::focusWidget();
            // Esc goes to the focused widget when that belongs to this dialog, so a child that
            // swallowed the key would be noticed; otherwise the dialog gets it directly.
            QTest::keyClick(focus && focus->window() == find ? focus : find, Qt::Key_Escape);
            if (find->isVisible()) {
                ADD_FAILURE() << "Esc did not close the dialog";
                find->reject();
            }
        });
        find->ShowFind();
        // Fails if ShowFind came back without running the steps, which would otherwise let a test
        // pass with nothing checked. An ASSERT that fails inside `steps` returns just from there,
        // so the dialog is still closed.
        EXPECT_TRUE(ran);
    }

    // Types the text and presses Enter, as the user searches.
    void Search(const QString& text) {
        QLineEdit* edit = find->LastSearchesCombo()->lineEdit();
        // Selecting the old text makes the typed one replace it. An empty text sends no keys, so
        // the box has to be cleared by hand.
        edit->selectAll();
        if (text.isEmpty())
            edit->clear();
        else
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Joins both columns of a row, as in "Call Bob | Work"; a task without a category ends in "|
    // ".
    QStringList Rows() const {
        QStringList rows;
        const QAbstractItemModel* model = find->ResultsLV()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + " | " +
                        model->index(row, 1).data().toString();
        return rows;
    }
    QStringList History() const {
        QStringList entries;
        for (int i = 0; i < find->LastSearchesCombo()->count(); ++i)
            entries << find->LastSearchesCombo()->itemText(i);
        return entries;
    }
    // In viewport coordinates, which is why the mouse events built from it are sent to the
    // viewport.
    QRect RowRect(int row) const {
        QTreeView* view = find->ResultsLV();
        return view->visualRect(view->model()->index(row, 0));
    }
    void ClickResult(int row) {
        QTest::mouseClick(find->ResultsLV()->viewport(), Qt::LeftButton, {}, RowRect(row).center());
    }
    // A model that returns no font for a cell leaves the view's default, which counts as not
    // underlined here.
    bool Underlined(int row, int column) const {
        const QVariant font = find->ResultsLV()->model()->index(row, column).data(Qt::FontRole);
        return !font.isNull() && font.value<QFont>().underline();
    }
    QStringList MainSelection() const {
        QStringList subjects;
        for (const TXMLToDoType& task : list->SelectedTasks())
            subjects << task.Subject();
        return subjects;
    }
    int CurrentTab() const { return main->TabStrip()->CurrentTab(); }
    // Takes the position in the document, not a row of the results: Recall the order is Task(3),
    // but row 2 after a search for "call".
    TXMLToDoType Task(int index) const { return files->Tasks().ToDoData().TaskData().ToDo(index); }

    TMainForm* main = nullptr;
    TTaskList* list = nullptr;
    std::unique_ptr<TFindForm> dialog;
    // The same object as `dialog`, which owns it.
    TFindForm* find = nullptr;
    QStringList edited;
};

// A search for "call" meets it at the start of a subject, in capitals in the notes of a finished
// task, and in the middle of Recall. Calm down matches "ca" but not "call".
const std::vector<TaskSpec> kTasks = {
    {"Call Bob", 0, "Work"},
    {"Calm down", 0, "Home", "nothing to do"},
    {"Buy milk", 1, "Home", "then CALL back", true},
    {"Recall the order", 1, "Work"},
    {"äpfel kaufen", 0},
    {"two  blanks", 1},
};

} // namespace

TEST_F(FindDialog, OpensCollapsedWithItsHeaderAndTheFocusInTheTextBox) {
    Make(kTasks);
    WhileOpen([&] {
        EXPECT_EQ(find->windowTitle(), "Find");
        EXPECT_EQ(find->Title(), "Find");
        EXPECT_EQ(find->SubTitle(), "Just type in the phrase to search for");
        EXPECT_EQ(find->height(), TFindForm::CollapsedHeight);
        // The number is checked beside the constant, so changing the constant alone doesn't go
        // unnoticed.
        EXPECT_EQ(find->height(), 140);
        EXPECT_FALSE(find->ResultsLV()->isVisibleTo(find)) << "outside the collapsed dialog";
        ASSERT_TRUE(QTest::qWaitForWindowActive(find));
        // An editable combo box is the focus proxy of its line edit, so Qt reports the combo box
        // as the focus widget.
        EXPECT_EQ(QApplication::focusWidget(), find->LastSearchesCombo());
        EXPECT_TRUE(find->Button1()->isDefault());
    });
    EXPECT_FALSE(find->isVisible());
}

TEST_F(FindDialog, ReopeningKeepsTheTextAndHistoryButCollapsesAndEmptiesTheResults) {
    Make(kTasks);
    WhileOpen([&] {
        Search("call");
        EXPECT_EQ(find->height(), 350);
        EXPECT_EQ(Rows().size(), 3);
        // Called from inside the modal loop. Had it started over, the dialog would have collapsed
        // and lost its three rows.
        find->ShowFind();
        EXPECT_EQ(find->height(), 350) << "a request while open is ignored";
        EXPECT_EQ(Rows().size(), 3);
    });
    EXPECT_EQ(Rows().size(), 3) << "closing leaves the results";
    WhileOpen([&] {
        EXPECT_EQ(find->height(), 140);
        EXPECT_TRUE(Rows().isEmpty());
        EXPECT_EQ(find->LastSearchesCombo()->currentText(), "call");
        EXPECT_EQ(find->LastSearchesCombo()->lineEdit()->selectedText(), "call")
            << "typing replaces the last text";
        EXPECT_EQ(History(), QStringList{"call"});
    });
}

TEST_F(FindDialog, AnEmptyTextIsAnErrorThatChangesNothing) {
    Make(kTasks);
    WhileOpen([&] {
        Search("");
        ASSERT_EQ(boxes.shown().size(), 1);
        const TScriptedMessageBoxes::Shown& box = boxes.shown().front();
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.icon, TMessageBoxes::Icon::Error);
        EXPECT_EQ(box.buttons, TMessageBoxes::Buttons::Ok);
        EXPECT_EQ(box.text, "The search string can not be empty.");
        EXPECT_EQ(find->height(), 140);
        EXPECT_TRUE(History().isEmpty());

        Search("milk");
        Search("");
        // One box from each empty search; the search for "milk" in between adds none.
        EXPECT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(Rows(), QStringList{"Buy milk | Home"}) << "the last results stay";
        EXPECT_FALSE(find->DaNoTaskPanel()->isVisible());
        EXPECT_TRUE(find->isVisible());
    });
}

TEST_F(FindDialog, FindsSubjectsAndNotesOfEveryTaskInDocumentOrder) {
    Make(kTasks);
    WhileOpen([&] {
        Search("call");
        EXPECT_EQ(Rows(),
                  (QStringList{"Call Bob | Work", "Buy milk | Home", "Recall the order | Work"}))
            << "both tabs, finished or not";
        const QTreeView* view = find->ResultsLV();
        EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "Subject");
        EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Category");
        EXPECT_EQ(view->header()->sectionSize(0), 220);
        EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());

        // Two blanks in a row occur just in "two  blanks". Trimming the text or squeezing its
        // blanks would give an error or more rows.
        Search("  ");
        EXPECT_EQ(Rows(), QStringList{"two  blanks | "}) << "blanks are searched as typed";
        Search("ÄPFEL");
        EXPECT_TRUE(Rows().isEmpty()) << "only A to Z are taken as either case";
    });
    // Qt's tester checks that the model keeps the rules views depend on; in Fatal mode the first
    // violation ends the run.
    QAbstractItemModelTester tester(find->ResultsLV()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
}

TEST_F(FindDialog, TheHistoryKeepsOneEntryPerTextInOrderOfFirstUse) {
    Make(kTasks);
    WhileOpen([&] {
        // "call" and "CALL" differ from the first entry only in case, so they add nothing, and
        // Call keeps its spelling and its place.
        for (const char* text : {"Call", "Bob", "call", "CALL"})
            Search(text);
        EXPECT_EQ(History(), (QStringList{"Call", "Bob"}));
        EXPECT_EQ(find->LastSearchesCombo()->currentText(), "CALL")
            << "the box keeps what was typed";
        // "ca" is the beginning of the stored "Call", so automatic completion would have changed
        // the text in the box.
        Search("ca");
        EXPECT_EQ(find->LastSearchesCombo()->currentText(), "ca")
            << "no completion from the history";
        EXPECT_EQ(History(), (QStringList{"Call", "Bob", "ca"}));
    });
}

TEST_F(FindDialog, NoTasksFoundCoversTheResultsUntilASearchFindsSomething) {
    Make(kTasks);
    WhileOpen([&] {
        // Finds nothing, so the panel has to lie exactly over the result list, which has the same
        // parent coordinates.
        Search("nowhere");
        TDaPanel* panel = find->DaNoTaskPanel();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->geometry(), find->ResultsLV()->geometry());
        EXPECT_EQ(panel->findChild<QLabel*>()->text(), "No Tasks Found");
        const TDaGradient* gradient = find->NoTaskGradient();
        EXPECT_EQ(gradient->parentWidget(), panel);
        EXPECT_EQ(gradient->ColorStart(), SystemWindowColor());
        EXPECT_EQ(gradient->ColorEnd(), QColor(255, 251, 240));
        EXPECT_FALSE(gradient->IsHorizontal()) << "top to bottom";

        Search("bob");
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(Rows(), QStringList{"Call Bob | Work"});
    });
}

TEST_F(FindDialog, GrowingKeepsTheDialogInTheWorkArea) {
    Make(kTasks);
    const TRect workArea = WorkArea();
    WhileOpen([&] {
        // The collapsed dialog, 140 high, fits with 10 pixels to spare. Grown to 350 in place it
        // would reach 200 pixels below the work area, so its top has to move up to Bottom - 350.
        find->move(100, workArea.Bottom - 150);
        Search("call");
        EXPECT_EQ(find->geometry(), QRect(100, workArea.Bottom - 350, 403, 350));
    });
}

TEST_F(FindDialog, ThePointerUnderlinesARowWithTheHandCursorAndSelectsNothing) {
    Make(kTasks);
    // The offscreen platform gives the pointer to the first window under it,
    // whatever lies on top; the main window must not be there.
    main->hide();
    WhileOpen([&] {
        find->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(find));
        Search("call");
        QWidget* viewport = find->ResultsLV()->viewport();
        QTest::mouseMove(viewport, RowRect(1).center());
        EXPECT_TRUE(Underlined(1, 0));
        EXPECT_TRUE(Underlined(1, 1));
        EXPECT_FALSE(Underlined(0, 0));
        EXPECT_EQ(viewport->cursor().shape(), Qt::PointingHandCursor);
        // Gives a selection that follows hovering after a delay the time to happen, so its absence
        // means something.
        QTest::qWait(100);
        EXPECT_TRUE(find->ResultsLV()->selectionModel()->selectedRows().isEmpty());

        // 20 pixels below the last of the three rows, still inside the viewport: the list has the
        // pointer, but no row does.
        QTest::mouseMove(viewport, RowRect(2).bottomLeft() + QPoint(5, 20));
        EXPECT_FALSE(Underlined(1, 0)) << "below the last row";
        EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

        QTest::mouseMove(viewport, RowRect(0).center());
        EXPECT_TRUE(Underlined(0, 0));
        // Going straight from a row to the button shows that leaving the list clears the
        // underline, with no move over empty space first.
        QTest::mouseMove(find->Button1());
        EXPECT_FALSE(Underlined(0, 0)) << "the pointer left the list";
        EXPECT_TRUE(MainSelection().isEmpty());
    });
}

TEST_F(FindDialog, AResultOnAnotherTabSwitchesToItAndSelectsItsRow) {
    Make(kTasks);
    ASSERT_EQ(CurrentTab(), 0);
    WhileOpen([&] {
        Search("call"); // Call Bob (tab 0), Buy milk (tab 1), Recall the order (tab 1)
        ClickResult(1);
        EXPECT_EQ(CurrentTab(), 1);
        EXPECT_EQ(files->Settings().LastTab(), 1);
        EXPECT_EQ(MainSelection(), QStringList{"Buy milk"});

        // Created after the switch to tab 1, so it counts just the resets caused by the next
        // click, which stays on that tab.
        QSignalSpy rebuilt(list->Model(), &QAbstractItemModel::modelReset);
        ClickResult(2);
        EXPECT_EQ(rebuilt.count(), 0) << "the same tab: only the selection changes";
        EXPECT_EQ(MainSelection(), QStringList{"Recall the order"});

        ClickResult(0);
        EXPECT_EQ(CurrentTab(), 0);
        EXPECT_EQ(MainSelection(), QStringList{"Call Bob"});
    });
}

TEST_F(FindDialog, AResultHiddenByTheCategoryFilterSwitchesTabsButSelectsNoRow) {
    Make(kTasks);
    list->CategoryItemClick("Work");
    // Selects a row beforehand, so the test can tell a selection that was left alone from one that
    // was never there.
    ASSERT_TRUE(list->SelectTask(Task(0))); // Call Bob, Work, tab 0
    WhileOpen([&] {
        Search("ca"); // Call Bob, Calm down, Buy milk, Recall the order
        ASSERT_EQ(Rows().size(), 4);
        ClickResult(1); // Calm down: Home, tab 0
        EXPECT_EQ(CurrentTab(), 0);
        EXPECT_EQ(MainSelection(), QStringList{"Call Bob"}) << "the selection is left alone";
        ClickResult(2); // Buy milk: Home, tab 1
        EXPECT_EQ(CurrentTab(), 1);
        // The filter still hides Buy milk on its own tab, and the earlier selection belonged to
        // the tab that was left.
        EXPECT_TRUE(MainSelection().isEmpty());
    });
}

TEST_F(FindDialog, AResultWhoseTabDoesNotExistDoesNothing) {
    // With tabs 0 and 1 present, the cases cover a number far too high, a negative one and 2, the
    // first past the end.
    Make({{"Call Bob", 0}, {"call far away", 7}, {"call before", -1}, {"call at the end", 2}});
    ASSERT_TRUE(list->SelectTask(Task(0)));
    WhileOpen([&] {
        Search("call");
        ASSERT_EQ(Rows().size(), 4);
        for (int row = 1; row < 4; ++row) {
            ClickResult(row);
            // The click still selects the row in the results; it is the main window that must not
            // react.
            EXPECT_TRUE(find->ResultsLV()->selectionModel()->isRowSelected(row, {}));
            EXPECT_EQ(CurrentTab(), 0) << row;
            EXPECT_EQ(MainSelection(), QStringList{"Call Bob"}) << row;
        }
    });
}

TEST_F(FindDialog, OnlyTabsThatExistAreAskedFor) {
    Make({{"on the last tab", 1}, {"far away", 7}, {"before", -1}, {"one past", 2}});
    // A main window with two tabs that notes what it is asked.
    struct TRecorder final : TTaskNavigator {
        int TabCount() const override { return 2; }
        void SelectTab(int tab) override { calls << QString("tab %1").arg(tab); }
        bool SelectTaskRow(const TXMLToDoType& task) override {
            calls << "row " + task.Subject();
            return false;
        }
        QStringList calls;
    } recorder;
    // Takes the recorder in place of the main window and is never shown; GoToTask is called
    // directly. It hides the fixture's member of the same name, which is not set up in this test.
    TFindForm dialog(*files, recorder);
    for (int index = 0; index < 4; ++index)
        dialog.GoToTask(Task(index));
    // The tab is asked for before the row, since the main list shows the rows of the current tab.
    // The other three tasks must not lead to any call, not even for the row.
    EXPECT_EQ(recorder.calls, (QStringList{"tab 1", "row on the last tab"}));
}

TEST_F(FindDialog, DoubleClickingAResultEditsItsTaskAndTheRowKeepsItsText) {
    Make(kTasks);
    WhileOpen([&] {
        Search("call");
        DoubleClickResult(2);
        EXPECT_EQ(edited, QStringList{"Recall the order"});
        // Shows that the editor got the real task of the document and not a copy of it.
        EXPECT_EQ(Task(3).Subject(), "Renamed in the editor");
        EXPECT_EQ(Rows().at(2), "Recall the order | Work") << "the results are not rebuilt";
    });
}

TEST_F(FindDialog, TheKeyboardAloneSearchesChoosesAndOpensAResult) {
    Make(kTasks);
    WhileOpen([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(find));
        Search("call");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), find->ResultsLV()) << "Alt+S: Search results";
        // The focus put the cursor on the first result; Down chooses the next.
        QTest::keyClick(find->ResultsLV(), Qt::Key_Down);
        EXPECT_EQ(MainSelection(), QStringList{"Buy milk"}) << "chosen with the arrow keys";
        // AnswerModal tells whether a dialog came up, which shows that Enter opened the editor and
        // wasn't taken by the default button.
        const bool opened = AnswerModal(
            [&] { QTest::keyClick(find->ResultsLV(), Qt::Key_Return); },
            [&](QWidget* editor) {
                edited << editor->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->text();
                QTest::keyClick(editor, Qt::Key_Escape);
            });
        EXPECT_TRUE(opened) << "Enter in the results opens the task as a double click does";
        EXPECT_EQ(edited, QStringList{"Buy milk"});
        EXPECT_EQ(Rows().size(), 3) << "and does not search again";

        QTest::keyClick(find->ResultsLV(), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), find->LastSearchesCombo()) << "Alt+T: Text to find";
    });
}

TEST_F(FindDialog, AResultWhoseTaskWasDeletedDoesNothing) {
    Make(kTasks);
    WhileOpen([&] {
        Search("call");
        // Removes the task behind the dialog's back, so a result now refers to something the
        // document no longer has. The ASSERT matters because the rest proves nothing if the
        // removal fails.
        ASSERT_TRUE(RemoveTask(files->Tasks().ToDoData().TaskData(), Task(2))); // Buy milk
        list->RefreshTaskList();
        ClickResult(1);
        DoubleClickResult(1);
        // Buy milk was on tab 1, so staying on tab 0 shows that the stale result didn't even
        // switch tabs.
        EXPECT_EQ(CurrentTab(), 0);
        EXPECT_TRUE(edited.isEmpty());
        EXPECT_EQ(Rows().at(1), "Buy milk | Home") << "the row stays as found";

        // The removal moved Recall the order from position 3 to 2 in the document, so a result
        // can't depend on the position its task had when it was found.
        ClickResult(2);
        EXPECT_EQ(MainSelection(), QStringList{"Recall the order"}) << "the others still work";
    });
}
