#include "app/ProgramWindowsFixture.h"
#include "ui/main/TabStrip.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

// Yellow notes pinned from the program's own menus, and what happens to
// them when their task goes or the program ends.

namespace {

class ProgramNotes : public ProgramWindows {
protected:
    TYellowForm* OnlyNote() const { return notes->Count() == 1 ? notes->Note(0) : nullptr; }
    QString TitleOf(TYellowForm* note) const {
        return note->findChild<QLabel*>(QStringLiteral("TitleLabel"))->text();
    }
    // Types into the note's text box as the user would.
    void TypeInto(TYellowForm* note, const QString& text) {
        QWidget* memo = note->findChild<QWidget*>(QStringLiteral("YellowMemo"));
        ASSERT_NE(memo, nullptr);
        QTest::mouseClick(memo, Qt::LeftButton);
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, text);
    }
    // Drags the note by the middle of its title, by `offset`.
    static void DragTitle(TYellowForm* note, QPoint offset) {
        QWidget* title = note->findChild<QWidget*>(QStringLiteral("TitleLabel"));
        ASSERT_NE(title, nullptr);
        const QPoint from = title->rect().center();
        QTest::mousePress(title, Qt::LeftButton, {}, from);
        QTest::mouseMove(title, from + offset);
        QTest::mouseRelease(title, Qt::LeftButton, {}, from + offset);
    }
    // Opens the More menu from the menu bar and clicks "Create Yellow Note...".
    void PinFromTheMoreMenu() {
        QMenuBar* bar = Main().Actions()->TheMenu;
        QAction* more = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == QLatin1String("&More"))
                more = action;
        ASSERT_NE(more, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(more).center());
        ClickInMenu(more->menu(), Main().Actions()->YellowTBX);
    }
};

TEST_F(ProgramNotes, TheMoreMenuAndTheContextMenuPinTheSelectedTask) {
    Make();
    EXPECT_FALSE(Main().Actions()->YellowTBX->isEnabled()) << "nothing selected";
    ClickRow(1); // b
    ASSERT_TRUE(Main().Actions()->YellowTBX->isEnabled());
    PinFromTheMoreMenu();
    ASSERT_NE(OnlyNote(), nullptr);
    EXPECT_TRUE(OnlyNote()->isVisible());
    EXPECT_EQ(TitleOf(OnlyNote()), " b");

    QMenu* context = Main().Actions()->ToDoPopup;
    ClickRow(0);
    context->popup(View()->viewport()->mapToGlobal(RowPoint(0)));
    ClickInMenu(context, Main().Actions()->YellowTBX2);
    ASSERT_EQ(notes->Count(), 2);
    EXPECT_EQ(TitleOf(notes->Note(1)), " a");
    EXPECT_TRUE(Main().isVisible()) << "the main window stays usable";
}

TEST_F(ProgramNotes, RemovingTheTaskClosesItsNoteWhicheverWayItGoes) {
    struct Way {
        const char* name;
        std::function<void()> remove;
    };
    const std::vector<Way> ways = {
        {"delete key",
         [this] {
             boxes.Queue(TMessageBoxes::Answer::Yes);
             QTest::keyClick(View(), Qt::Key_Delete);
         }},
        {"purge",
         [this] {
             boxes.Queue(TMessageBoxes::Answer::Yes);
             Main().Actions()->PurgeTBX->trigger();
         }},
        {"tab deletion",
         [this] {
             boxes.Queue(TMessageBoxes::Answer::Yes);
             Main().Actions()->DeleteTabTBX->trigger();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Make({{"keep"}, {"goes", 0, "Work", true}, {"other tab", 1}});
        Main().TabStrip()->SelectTab(0);
        ClickRow(0); // goes (finished, sorted first)
        ASSERT_EQ(List()->CurrentTask().Subject(), "goes");
        Main().YellowTBXClick();
        ASSERT_NE(OnlyNote(), nullptr);
        TypeInto(OnlyNote(), " typed");
        way.remove();
        EXPECT_FALSE(OnlyNote()->isVisible());
        EXPECT_FALSE(OnlyNote()->IsOpen());
        const TXMLTaskDataType tasks = files->Tasks().ToDoData().TaskData();
        for (int i = 0; i < tasks.Count(); ++i)
            EXPECT_NE(tasks.ToDo(i).Subject(), "goes");
        // Nothing may reach the removed task afterwards.
        notes->StoreOpenNoteTexts();
        Quit();
    }
}

// A note pinned again for a task opens where the task's last note was
// left, closed in this run or still open when the program ended; another
// task's note opens at the usual place (the design's, kept on the screen).
TEST_F(ProgramNotes, ANotePinnedAgainOpensWhereItsTasksLastNoteWasLeft) {
    Make();
    ClickRow(1); // b
    PinFromTheMoreMenu();
    ASSERT_NE(OnlyNote(), nullptr);
    const QPoint usual = OnlyNote()->pos();
    DragTitle(OnlyNote(), QPoint(-300, -200));
    const QPoint closedAt = usual + QPoint(-300, -200);
    ASSERT_EQ(OnlyNote()->pos(), closedAt);
    QTest::mouseClick(OnlyNote()->findChild<QWidget*>(QStringLiteral("CloseBtn")), Qt::LeftButton);
    ASSERT_FALSE(OnlyNote()->isVisible());

    Main().YellowTBXClick();
    ASSERT_EQ(notes->Count(), 2);
    TYellowForm* again = notes->Note(1);
    EXPECT_EQ(again->pos(), closedAt) << "pinned again in the same run";
    DragTitle(again, QPoint(100, 50));
    const QPoint leftOpenAt = closedAt + QPoint(100, 50);
    ASSERT_EQ(again->pos(), leftOpenAt);
    Quit();

    Start();
    ClickRow(1); // b
    Main().YellowTBXClick();
    ASSERT_NE(OnlyNote(), nullptr);
    EXPECT_EQ(OnlyNote()->pos(), leftOpenAt) << "after a new start";
    EXPECT_EQ(OnlyNote()->size(), QSize(294, 210));
    ClickRow(0); // a
    Main().YellowTBXClick();
    ASSERT_EQ(notes->Count(), 2);
    EXPECT_EQ(notes->Note(1)->pos(), usual) << "another task";
}

TEST_F(ProgramNotes, TextTypedIntoAnOpenNoteIsKeptWhenTheProgramCloses) {
    Make();
    ClickRow(1); // b
    Main().YellowTBXClick();
    ASSERT_NE(OnlyNote(), nullptr);
    TypeInto(OnlyNote(), "call back on Friday");
    Quit();
    EXPECT_TRUE(folder.Read("Tasks.xml").contains("call back on Friday"));
}

} // namespace
