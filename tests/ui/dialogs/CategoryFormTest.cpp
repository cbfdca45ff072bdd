/*
 * Drives the category list dialog and its new-category dialog with simulated clicks and keys, then
 * checks the working copy, the task document and the filter of the main list. Opening a dialog
 * blocks until it closes, so a test arms its actions with WhileShowing before the call or click
 * that opens it, and nests a second WhileShowing for the inner dialog. Edits stay in the form's
 * working copy until OK stores them; Cancel and Esc leave the document alone. The fixture gives
 * both dialogs of a test the same documents, scripted message boxes and filter recorder.
 */
#include "data/DataFiles.h"
#include "support/QtPrinters.h"
#include "support/ScriptedMessageBoxes.h"
#include "ui/common/CategoryFilter.h"
#include "ui/common/Pictures.h"
#include "ui/dialogs/CategoryF.h"
#include "ui/dialogs/NewCategoryF.h"
#include "util/Clock.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stays at global scope and not in the
// unnamed namespace below. A failed list comparison then prints entries such as "Work" 3.
void PrintTo(const TCategoryEntry& entry, std::ostream* out) {
    *out << '"' << entry.Name.toStdString() << "\" " << entry.Image;
}

namespace {

// No default shares a name with the stored categories in kTasks, so a Reset that merged the lists
// instead of replacing one would show up.
constexpr std::string_view kConfiguration =
    "<Data><DefaultCategories>"
    "<Category><Name>Business</Name><Image>3</Image></Category>"
    "<Category><Name>Personal</Name><Image>4</Image></Category>"
    "<Category><Name>Home</Name><Image>5</Image></Category>"
    "</DefaultCategories><Configuration/></Data>";

// The third task names Home, which is missing from this category list: a task's category is plain
// text and needs no matching entry. The image numbers leave gaps, so a row number can't pass for
// an icon number.
constexpr std::string_view kTasks = "<ToDoData><TaskData>"
                                    "<ToDo><Subject>a</Subject><Category>Work</Category></ToDo>"
                                    "<ToDo><Subject>b</Subject><Category>Calls</Category></ToDo>"
                                    "<ToDo><Subject>c</Subject><Category>Home</Category></ToDo>"
                                    "</TaskData><Categories>"
                                    "<Category><Name>Work</Name><Image>3</Image></Category>"
                                    "<Category><Name>Calls</Name><Image>7</Image></Category>"
                                    "<Category><Name>Travel</Name><Image>9</Image></Category>"
                                    "<Category><Name>Health</Name><Image>10</Image></Category>"
                                    "<Category><Name>Ideas</Name><Image>12</Image></Category>"
                                    "</Categories><Tabs/></ToDoData>";

// Must match the Categories part of kTasks in content and order, as the tests compare whole lists
// against it.
const TCategoryList kStored = {
    {"Work", 3}, {"Calls", 7}, {"Travel", 9}, {"Health", 10}, {"Ideas", 12}};
const TCategoryList kDefaults = {{"Business", 3}, {"Personal", 4}, {"Home", 5}};

// Compared character for character with the box text, including the line breaks written as \n\r in
// that order.
const QString kResetQuestion =
    QStringLiteral("The list will be reset to contain only the default categories.\n\r"
                   "Items assigned to categories that are deleted will keep their assignment.\n\r"
                   "Are you sure you want to do this?");

// Runs `act` inside the modal loop of `dialog`, as soon as the dialog is the
// active modal window. `act` is to close it; a dialog left open is
// cancelled and the test fails, so a broken case never hangs.
void WhileShowing(QDialog& dialog, std::function<void()> act) {
    // Owned by the dialog, so a timer whose dialog never opens is still deleted with it.
    auto* timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &dialog, act = std::move(act)] {
        // The inner dialog's timer is armed while the outer dialog is still the active modal
        // window; its ticks pass without effect until the inner one takes over.
        if (QApplication::activeModalWidget() != &dialog)
            return;
        // Stopped before `act` runs, because `act` may open another dialog whose event loop would
        // fire this timer again and run `act` a second time. The timer is still emitting here, so
        // it can't be deleted outright; Qt holds the deferred delete back until control returns to
        // this loop, which keeps the captures alive meanwhile.
        timer->stop();
        timer->deleteLater();
        act();
        // Also reached when a failed ASSERT inside `act` returned early, before the step that
        // closes the dialog.
        if (dialog.isVisible()) {
            ADD_FAILURE() << dialog.windowTitle().toStdString() << " was left open";
            dialog.reject();
        }
    });
    timer->start(0);
}

// Sends press and release events to the middle of the widget, so its enabled state and its
// reaction to the mouse take part in the test.
void Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Stands in for the main list's category filter.
class TFilterRecorder final : public TCategoryFilter {
public:
    QString CategoryCaption() const override { return caption; }
    // Counts a call even if the caption stays the same, so a needless update of the filter is
    // noticed as well.
    void SetCategoryCaption(const QString& shown) override {
        caption = shown;
        ++changes;
    }

    QString caption = QStringLiteral("All");
    int changes = 0;
};

// Holds the documents and dialogs of one test. The order of the members matters: `form` takes
// references to `files`, `newForm` and `filterShown`, so it is declared after them, which also
// destroys it before them.
class CategoryDialogs : public ::testing::Test {
protected:
    // The dialogs are already built when these texts are loaded, so the form has to read its list
    // on opening and not in its constructor.
    CategoryDialogs() {
        files.Configuration().LoadFromText(kConfiguration);
        files.Tasks().LoadFromText(kTasks);
        QObject::connect(&form, &TCategoryForm::committed, [this] { ++commits; });
    }

    // Reads the document anew on each call, so it shows what OK has stored and not the form's
    // working copy.
    TCategoryList Stored() { return ReadCategoryList(files.Tasks().ToDoData().Categories()); }

    // Opens the master list and runs `act` in it.
    void EditCategories(std::function<void()> act) {
        // Armed first, because form.EditCategories() returns only once the dialog has closed.
        // Checks placed after this helper therefore see the final state.
        WhileShowing(form, std::move(act));
        form.EditCategories();
    }

    QTreeWidget* List() const { return form.CategoriesLV(); }

    // Clicks the entries at these rows with Ctrl held, adding each to the
    // selection.
    void CtrlClickRows(std::initializer_list<int> rows) {
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the tree widget. With Ctrl held, a click on an entry that is already selected takes it
        // out of the selection.
        for (const int row : rows) {
            const QRect rect = List()->visualItemRect(List()->topLevelItem(row));
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              rect.center());
        }
    }

    // The arguments are column then row, while the model index takes row then column.
    void ClickIconCell(int column, int row) {
        QTableWidget* grid = newForm.ImagesStringGrid();
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Presses Add; in the new-category dialog, types the name, picks the
    // icon cell, presses OK and runs `then` while the dialog may still be
    // open.
    void AddCategory(
        const QString& name, int column, int row, std::function<void()> then = [] {}) {
        // Armed before Add is clicked, since that click returns only after the new-category dialog
        // has closed. An accepted name has already closed the dialog when `then` runs; a refused
        // one leaves it open, and `then` must close it or WhileShowing reports a failure.
        WhileShowing(newForm, [=, this] {
            QTest::keyClicks(newForm.CategoryNameEdit(), name);
            ClickIconCell(column, row);
            Click(newForm.OkButton());
            then();
        });
        Click(form.AddButton());
    }

    TScriptedMessageBoxes boxes;
    // The dialogs never write a file: the documents are loaded from text.
    TDataFiles files{TDataPaths::InFolder(QDir::tempPath()), TClock::System()};
    TNewCategoryForm newForm;
    TFilterRecorder filterShown;
    // An alias into filterShown. Assigning to it sets the caption without passing through
    // SetCategoryCaption, so a test can choose the starting filter without adding to
    // filterChanges.
    QString& filter = filterShown.caption;
    int& filterChanges = filterShown.changes;
    TCategoryForm form{files, newForm, filterShown};
    int commits = 0;
};

} // namespace

TEST_F(CategoryDialogs, CarryTheirCaptions) {
    EXPECT_EQ(form.windowTitle(), "Master Categories");
    EXPECT_EQ(form.Title(), "Master Categories");
    EXPECT_EQ(form.SubTitle(), "Edit the available categories");
    EXPECT_FALSE(form.Image3()->pixmap().isNull());
    QStringList buttons;
    for (const QPushButton* button : {form.AddButton(), form.DeleteButton(), form.ResetButton(),
                                      form.OkButton(), form.CancelButton()})
        buttons << button->text();
    EXPECT_EQ(buttons, QStringList({"&Add", "Delete", "Reset", "OK", "Cancel"}));
    EXPECT_TRUE(form.OkButton()->isDefault());

    EXPECT_EQ(newForm.windowTitle(), "New Category");
    EXPECT_EQ(newForm.Title(), "New Category");
    EXPECT_EQ(newForm.SubTitle(), "Create a new category");
    EXPECT_FALSE(newForm.Image3()->pixmap().isNull());
    QStringList labels;
    QList<QWidget*> buddies;
    // Texts and buddies are gathered in one pass, so position n in both lists belongs to the same
    // label, and both checks depend on the order in which findChildren returns the labels.
    for (const QLabel* label : newForm.Body()->findChildren<QLabel*>()) {
        labels << label->text();
        buddies << label->buddy();
    }
    // Alt+N and Alt+I reach the fields the labels name.
    EXPECT_EQ(labels, QStringList({"Category &name:", "Category &icon:"}));
    EXPECT_EQ(buddies, QList<QWidget*>({newForm.CategoryNameEdit(), newForm.ImagesStringGrid()}));
    EXPECT_EQ(newForm.OkButton()->text(), "OK");
    EXPECT_EQ(newForm.CancelButton()->text(), "Cancel");
    EXPECT_TRUE(newForm.OkButton()->isDefault());
}

TEST_F(CategoryDialogs, OpenWithTheStoredListNothingSelectedAndAddFocused) {
    EditCategories([this] {
        EXPECT_EQ(form.WorkingCopy(), kStored);
        const QTreeWidgetItem* calls = List()->topLevelItem(1);
        // Copies of a QIcon share their cache key, so equal keys show that the row uses the very
        // icon TaskIcon returns for 7, without comparing pixels.
        EXPECT_EQ(calls->icon(0).cacheKey(), Pictures::TaskIcon(7).cacheKey());
        EXPECT_TRUE(List()->selectedItems().isEmpty());
        EXPECT_FALSE(form.DeleteButton()->isEnabled());
        EXPECT_EQ(form.focusWidget(), form.AddButton());
        Click(form.CancelButton());
    });
}

TEST_F(CategoryDialogs, ANewCategoryGoesLastWithTheIconOfTheChosenCell) {
    // The icon number is 3 + 12 * row + column: column 3 in row 1 gives 3 + 12 + 3 = 18, and
    // column 11 in row 1 gives 26. The cases take both ends of both rows, where a mistake in the
    // row length would show.
    const struct {
        const char* name;
        int column;
        int row;
        int icon;
    } cases[] = {{"First cell", 0, 0, 3},
                 {"Second row, fourth column", 3, 1, 18},
                 {"Last of the first row", 11, 0, 14},
                 {"Last cell", 11, 1, 26}};
    EditCategories([&] {
        TCategoryList expected = kStored;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            AddCategory(c.name, c.column, c.row);
            expected.append({c.name, c.icon});
            EXPECT_EQ(form.WorkingCopy(), expected);
            const QTreeWidgetItem* added = List()->topLevelItem(expected.size() - 1);
            EXPECT_EQ(added->icon(0).cacheKey(), Pictures::TaskIcon(c.icon).cacheKey());
        }
        EXPECT_EQ(Stored(), kStored) << "the document waits for OK";
        Click(form.OkButton());
    });

    TCategoryList expected = kStored;
    // Built again because the list used during the editing is local to the lambda.
    for (const auto& c : cases)
        expected.append({c.name, c.icon});
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(filterChanges, 0);
}

TEST_F(CategoryDialogs, EveryNewCategoryStartsFromAnEmptyNameAndTheFirstIcon) {
    EditCategories([this] {
        // Leaves a name and a cell other than the first behind, so anything carried over to the
        // next opening would be seen.
        AddCategory("Garden", 5, 1);
        WhileShowing(newForm, [this] {
            EXPECT_EQ(newForm.CategoryNameEdit()->text(), QString());
            // The current cell and the selected cells are separate states in Qt, so both are
            // checked; one could return to the first cell while the other stays behind.
            EXPECT_EQ(newForm.ImagesStringGrid()->currentIndex(),
                      newForm.ImagesStringGrid()->model()->index(0, 0));
            EXPECT_EQ(newForm.ImagesStringGrid()->selectionModel()->selectedIndexes(),
                      QModelIndexList({newForm.ImagesStringGrid()->model()->index(0, 0)}));
            EXPECT_EQ(newForm.focusWidget(), newForm.CategoryNameEdit());
            Click(newForm.CancelButton());
        });
        Click(form.AddButton());
        EXPECT_EQ(form.WorkingCopy().size(), kStored.size() + 1) << "Cancel adds nothing";
        Click(form.CancelButton());
    });
}

TEST_F(CategoryDialogs, TheKeyboardAloneNamesAndPicksANewCategoryAsScreenReadersReadIt) {
    EditCategories([this] {
        WhileShowing(newForm, [this] {
            // Focus and Alt shortcuts work only in an active window. A failed ASSERT leaves just
            // this lambda, and WhileShowing then cancels the dialog.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&newForm));
            QTest::keyClicks(newForm.CategoryNameEdit(), "Garden");
            QTest::keyClick(newForm.CategoryNameEdit(), Qt::Key_I, Qt::AltModifier);
            QTableWidget* grid = newForm.ImagesStringGrid();
            ASSERT_EQ(QApplication::focusWidget(), grid) << "Alt+I: Category icon";
            // Two steps right and one down lead from cell (0, 0) to row 1, column 2, which is icon
            // 3 + 12 + 2 = 17.
            for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
                QTest::keyClick(grid, key);
            // The cells show pictures without text, so the accessible name is what a screen reader
            // can announce. cellAt takes row, then column.
            QAccessibleTableInterface* cells =
                QAccessible::queryAccessibleInterface(grid)->tableInterface();
            EXPECT_EQ(cells->cellAt(1, 2)->text(QAccessible::Name), "Star");
            EXPECT_EQ(cells->cellAt(0, 0)->text(QAccessible::Name), "Briefcase");
            EXPECT_EQ(grid->item(1, 2)->toolTip(), "Star");
            QTest::keyClick(grid, Qt::Key_Return);
        });
        Click(form.AddButton());
        EXPECT_EQ(form.WorkingCopy().last(), (TCategoryEntry{"Garden", 17}));
        Click(form.CancelButton());
    });
}

// A name counts as taken only on an exact match: case and trailing blanks make a difference, and a
// name of blanks alone is not empty.
TEST_F(CategoryDialogs, TheNewNameIsCheckedExactlyAgainstTheWorkingCopy) {
    const struct {
        const char* typed;
        const char* error; // empty: accepted
    } cases[] = {
        {"", "Category name can not be empty!"},
        {"Work", "Category with this name already exists!"},
        {"Ideas", "Category with this name already exists!"},
        {"work", ""},
        {"WORK", ""},
        {"Work ", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        const QString error = QString::fromUtf8(c.error);
        // The recorder keeps the boxes of earlier cases, so each case counts from here. After the
        // three refused names the count is 3 and has to stay 3 for the accepted ones.
        const qsizetype shownBefore = boxes.shown().size();
        EditCategories([&] {
            AddCategory(typed, 5, 1, [&] {
                if (error.isEmpty()) {
                    EXPECT_FALSE(newForm.isVisible());
                    EXPECT_EQ(boxes.shown().size(), shownBefore);
                    return;
                }
                ASSERT_EQ(boxes.shown().size(), shownBefore + 1);
                const TScriptedMessageBoxes::Shown& box = boxes.shown().last();
                EXPECT_EQ(box.caption, "Error");
                EXPECT_EQ(box.icon, TMessageBoxes::Icon::Error);
                EXPECT_EQ(box.buttons, TMessageBoxes::Buttons::Ok);
                EXPECT_EQ(box.text, error);
                // The dialog stays open as the user left it.
                EXPECT_TRUE(newForm.isVisible());
                EXPECT_EQ(newForm.CategoryNameEdit()->text(), typed);
                EXPECT_EQ(newForm.ImagesStringGrid()->currentIndex(),
                          newForm.ImagesStringGrid()->model()->index(1, 5));
                Click(newForm.CancelButton());
            });
            // The clicked cell, column 5 in row 1, is icon 3 + 12 + 5 = 20.
            TCategoryList expected = kStored;
            if (error.isEmpty())
                expected.append({typed, 20});
            EXPECT_EQ(form.WorkingCopy(), expected);
            // Cancel drops the added name, so the next case starts from the stored list again.
            Click(form.CancelButton());
        });
    }
}

TEST_F(CategoryDialogs, ANameDeletedInThisOpeningMayBeAddedAgain) {
    EditCategories([this] {
        CtrlClickRows({0});
        Click(form.DeleteButton());
        // The document still holds Work at this point, but the name check looks at the working
        // copy, from which it has just been deleted.
        AddCategory("Work", 1, 1);
        AddCategory("Garden", 2, 0);
        CtrlClickRows({List()->topLevelItemCount() - 1});
        Click(form.DeleteButton());
        AddCategory("Garden", 3, 0);
        EXPECT_TRUE(boxes.shown().isEmpty());
        Click(form.OkButton());
    });
    // Work returns at the end and not in its old place, with icon 3 + 12 + 1 = 16. Garden has icon
    // 6 from its second adding, not 5 from the deleted first one.
    EXPECT_EQ(Stored(), (TCategoryList{{"Calls", 7},
                                       {"Travel", 9},
                                       {"Health", 10},
                                       {"Ideas", 12},
                                       {"Work", 16},
                                       {"Garden", 6}}));
}

TEST_F(CategoryDialogs, DeleteRemovesEverySelectedEntryWithoutAQuestion) {
    EditCategories([this] {
        // Rows 0, 2 and 4 are not adjacent, so deleting one shifts the others; Calls and Health
        // must be what remains.
        CtrlClickRows({0, 2, 4});
        EXPECT_TRUE(form.DeleteButton()->isEnabled());
        Click(form.DeleteButton());
        EXPECT_EQ(form.WorkingCopy(), (TCategoryList{{"Calls", 7}, {"Health", 10}}));
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_FALSE(form.DeleteButton()->isEnabled());

        CtrlClickRows({1});
        EXPECT_TRUE(form.DeleteButton()->isEnabled());
        // The second Ctrl click on the same row takes it out of the selection again.
        CtrlClickRows({1});
        EXPECT_FALSE(form.DeleteButton()->isEnabled()) << "the last selected entry unselected";
        Click(form.OkButton());
    });
    EXPECT_EQ(Stored(), (TCategoryList{{"Calls", 7}, {"Health", 10}}));
}

TEST_F(CategoryDialogs, DeletingEveryEntryAndOkLeavesAnEmptyList) {
    EditCategories([this] {
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
        Click(form.DeleteButton());
        EXPECT_EQ(List()->topLevelItemCount(), 0);
        Click(form.OkButton());
    });
    // An empty list is a valid result: OK stores it as it is, without falling back to the
    // defaults.
    EXPECT_EQ(files.Tasks().ToDoData().Categories().Count(), 0);
    EXPECT_EQ(commits, 1);
}

TEST_F(CategoryDialogs, ResetAsksAndOnYesReplacesTheWorkingCopyWithTheDefaults) {
    EditCategories([this] {
        CtrlClickRows({1});
        Click(form.ResetButton()); // answered No
        ASSERT_EQ(boxes.shown().size(), 1);
        const TScriptedMessageBoxes::Shown& question = boxes.shown()[0];
        EXPECT_EQ(question.caption, "Confirm");
        EXPECT_EQ(question.icon, TMessageBoxes::Icon::Question);
        EXPECT_EQ(question.buttons, TMessageBoxes::Buttons::YesNo);
        EXPECT_EQ(question.text, kResetQuestion);
        EXPECT_EQ(form.WorkingCopy(), kStored);
        EXPECT_TRUE(form.DeleteButton()->isEnabled());

        // Queued before the click, because the question is asked and answered inside it.
        boxes.Queue(TMessageBoxes::Answer::Yes);
        Click(form.ResetButton());
        EXPECT_EQ(form.WorkingCopy(), kDefaults);
        EXPECT_EQ(List()->topLevelItem(2)->icon(0).cacheKey(), Pictures::TaskIcon(5).cacheKey());
        EXPECT_FALSE(form.DeleteButton()->isEnabled());
        Click(form.CancelButton());
    });
    EXPECT_EQ(Stored(), kStored) << "Reset then Cancel";

    boxes.Queue(TMessageBoxes::Answer::Yes);
    EditCategories([this] {
        Click(form.ResetButton());
        Click(form.OkButton());
    });
    EXPECT_EQ(Stored(), kDefaults) << "Reset then OK";
}

TEST_F(CategoryDialogs, ResetWithoutDefaultCategoriesEmptiesTheList) {
    // Replaces the configuration after the form was built, so Reset has to use the defaults as
    // they are now and not a copy from construction.
    files.Configuration().LoadFromText("<Data><DefaultCategories/><Configuration/></Data>");
    boxes.Queue(TMessageBoxes::Answer::Yes);
    EditCategories([this] {
        Click(form.ResetButton());
        EXPECT_TRUE(form.WorkingCopy().isEmpty());
        Click(form.OkButton());
    });
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(CategoryDialogs, ClosingWithoutOkDropsEveryEdit) {
    const struct {
        const char* how;
        std::function<void(TCategoryForm&)> close;
    } cases[] = {
        {"Cancel",
         [](TCategoryForm& f) {
             Click(f.CancelButton());
         }},
        {"Esc",
         [](TCategoryForm& f) {
             QTest::keyClick(&f, Qt::Key_Escape);
         }},
    };
    // The whole saved text is compared, so a change anywhere in the task document would be caught,
    // not just one in the categories.
    const QString tasksBefore = QString::fromStdString(files.Tasks().SaveToText());
    // Work is among the entries deleted below, so edits that were wrongly stored would also move
    // the filter to All.
    filter = QStringLiteral("Work");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EditCategories([&] {
            AddCategory("Garden", 2, 0);
            CtrlClickRows({0, 1});
            Click(form.DeleteButton());
            c.close(form);
        });
        EXPECT_EQ(QString::fromStdString(files.Tasks().SaveToText()), tasksBefore);
        EXPECT_EQ(commits, 0);
        EXPECT_EQ(filter, "Work");
        EditCategories([this] {
            EXPECT_EQ(form.WorkingCopy(), kStored) << "the next opening starts from the document";
            Click(form.CancelButton());
        });
    }
}

TEST_F(CategoryDialogs, OkKeepsTheTasksCategoriesAndMovesTheFilterOffADeletedCategory) {
    const struct {
        const char* filter;
        int deletedRow;
        const char* expected;
    } cases[] = {
        {"Calls", 1, "All"}, // the filtered category deleted
        {"Work", 1, "Work"}, // another one deleted
        {"All", 0, "All"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // The previous case stored a list with one entry less. Without loading again, row 1 would
        // be Travel and no longer Calls.
        files.Tasks().LoadFromText(kTasks);
        filter = QString::fromUtf8(c.filter);
        filterChanges = 0;
        EditCategories([&] {
            CtrlClickRows({c.deletedRow});
            Click(form.DeleteButton());
            Click(form.OkButton());
        });
        EXPECT_EQ(filter, c.expected);
        // Moving from Calls to All is a single change; the two cases that keep their filter must
        // not set it at all, not even to the same text.
        EXPECT_EQ(filterChanges, filter == c.filter ? 0 : 1);
        const TXMLTaskDataType tasks = files.Tasks().ToDoData().TaskData();
        QStringList categories;
        for (int i = 0; i < tasks.Count(); ++i)
            categories << tasks.ToDo(i).Category();
        EXPECT_EQ(categories, QStringList({"Work", "Calls", "Home"}))
            << "a task whose category left the list keeps its text";
    }
}

TEST_F(CategoryDialogs, ResetThenOkKeepsTheTasksOfCategoriesThatAreGone) {
    // Ideas is not among the defaults, so the reset removes the filtered category.
    filter = QStringLiteral("Ideas");
    boxes.Queue(TMessageBoxes::Answer::Yes);
    EditCategories([this] {
        Click(form.ResetButton());
        Click(form.OkButton());
    });
    EXPECT_EQ(Stored(), kDefaults);
    EXPECT_EQ(filter, "All");
    EXPECT_EQ(files.Tasks().ToDoData().TaskData().ToDo(0).Category(), "Work");
    EXPECT_EQ(files.Tasks().ToDoData().TaskData().ToDo(1).Category(), "Calls");
}

TEST_F(CategoryDialogs, EnterInTheNameAddsAndEscCancels) {
    EditCategories([this] {
        WhileShowing(newForm, [this] {
            QTest::keyClicks(newForm.CategoryNameEdit(), "Garden");
            QTest::keyClick(newForm.CategoryNameEdit(), Qt::Key_Return);
        });
        Click(form.AddButton());
        // Armed again, because a WhileShowing call serves just one opening: its timer stops once
        // the actions run.
        WhileShowing(newForm, [this] {
            QTest::keyClicks(newForm.CategoryNameEdit(), "Pool");
            QTest::keyClick(newForm.CategoryNameEdit(), Qt::Key_Escape);
        });
        Click(form.AddButton());
        // The icon grid was never touched, so Garden gets icon 3 from the first cell. Pool was
        // cancelled and must not appear.
        EXPECT_EQ(form.WorkingCopy().last(), (TCategoryEntry{"Garden", 3}));
        EXPECT_EQ(form.WorkingCopy().size(), kStored.size() + 1);
        Click(form.CancelButton());
    });
}

TEST_F(CategoryDialogs, ARequestWhileShowingIsIgnored) {
    EditCategories([this] {
        // Must return at once. Starting a second modal loop for the same dialog here would reset
        // the working copy or block the test.
        form.EditCategories();
        EXPECT_TRUE(form.isVisible());
        WhileShowing(newForm, [this] {
            // An empty result stands for no new category, the same answer as for a cancelled
            // dialog, and the dialog already open must not be closed by it.
            EXPECT_FALSE(newForm.NewCategory(form.WorkingCopy()).has_value());
            EXPECT_TRUE(newForm.isVisible());
            Click(newForm.CancelButton());
        });
        Click(form.AddButton());
        Click(form.CancelButton());
    });
    EXPECT_EQ(commits, 0);
}
