/*
 * Checks what a note window shows of its task and when its text goes back into the task. The tests
 * load task files from a test folder, create notes through a list, then work them by key, mouse or
 * accessibility call, or change the task behind them. Text passes from task to note on creation
 * and on refresh, and back into the task in memory when a note closes or the list stores its open
 * notes. The list keeps closed notes until it is destroyed, so a later call for a task can still
 * reach them, and a note has to let go of a task that is gone.
 */
#include "data/DataFiles.h"
#include "reminders/YellowF.h"
#include "support/ManualClock.h"
#include "support/TestFiles.h"
#include "util/Error.h"
#include "widgets/DaStickyFormU.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Stands outside the unnamed namespace because googletest finds it by argument-dependent lookup,
// in the namespace of QRect. Failed comparisons then print position and size in readable form.
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << '(' << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

namespace {

// Two tasks share a subject; the third has its due date switched off and a
// subject that looks like markup; the fourth has a due date that is no
// number.
const QByteArray kTasks = "<ToDoData><TaskData>"
                          "<ToDo><Subject>Water the plants</Subject><Tab>0</Tab>"
                          "<UseDueDate>1</UseDueDate><DueDate>45000</DueDate>"
                          "<Description>Ferns first\nthen the cactus\n</Description></ToDo>"
                          "<ToDo><Subject>Water the plants</Subject><Tab>0</Tab>"
                          "<UseDueDate>1</UseDueDate><DueDate>45000</DueDate>"
                          "<Description>Balcony</Description></ToDo>"
                          "<ToDo><Subject>&lt;b&gt;x&lt;/b&gt;</Subject><Tab>0</Tab>"
                          "<UseDueDate>0</UseDueDate><DueDate>45001</DueDate>"
                          "<Description/></ToDo>"
                          "<ToDo><Subject>Broken</Subject><DueDate>soon</DueDate></ToDo>"
                          "</TaskData><Categories/>"
                          "<Tabs><ATab><Title>General</Title><Color>1</Color></ATab></Tabs>"
                          "</ToDoData>\r\n";

// Task files as the user keeps them, loaded the way the program loads them.
class YellowNotes : public ::testing::Test {
protected:
    // Both files must be on disk before the load. A fatal failure here makes googletest skip the
    // test body, so no test runs on tasks that were not loaded.
    void SetUp() override {
        folder.Write("Data.xml", SuppliedFile("Backup.xml"));
        folder.Write("Tasks.xml", kTasks);
        ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    }

    TXMLTaskDataType Tasks() { return files.Tasks().ToDoData().TaskData(); }
    // Looks the task up by position on every call, so removing a task moves the later ones down by
    // one. What is returned refers to the loaded document: a change made through one result is
    // seen through the next.
    TXMLToDoType Task(int index) { return Tasks().ToDo(index); }

    // The data folder as it is on disk: its file names and the task file.
    QStringList DiskState() const {
        return QDir(folder.Root()).entryList(QDir::Files, QDir::Name)
               << QString::fromUtf8(folder.Read("Tasks.xml"));
    }

    // Searches by object name through all levels of children, so TitleLabel is found inside its
    // panel. A missing control is recorded as a failure and null is returned, because ASSERT
    // macros cannot be used in a function that returns a value.
    template <class Widget = QWidget> static Widget* Control(TYellowForm* note, const char* name) {
        auto* control = note->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static QPlainTextEdit* Memo(TYellowForm* note) {
        return Control<QPlainTextEdit>(note, "YellowMemo");
    }
    // Types the lines of `text` at the end of the note's text.
    static void TypeAtEnd(TYellowForm* note, const QString& text) {
        // The text goes in as key events, with Return between lines, so the note sees it as the
        // user's writing. Setting the memo's text directly would bypass the keyboard.
        QPlainTextEdit* memo = Memo(note);
        memo->moveCursor(QTextCursor::End);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
    }

    // The order matters: the folder and the clock must exist before the data files, whose
    // initializer uses both. The notes come last and are therefore destroyed first, while the
    // documents holding their tasks still exist.
    TTestFolder folder;
    TManualClock clock;
    TDataFiles files{TDataPaths::InFolder(folder.Root()), clock};
    TYellowList notes;
};

// Formats with the default locale, so the expected text follows the machine's settings instead of
// one fixed date format.
QString ShortDate(int year, int month, int day) {
    return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat);
}

} // namespace

TEST_F(YellowNotes, ShowsTheSubjectAfterABlankTheDueDayAndTheNotesAsTyped) {
    const struct {
        int task;
        QString title;
        QString date;
        QString text;
    } cases[] = {
        // The line feed that ends the notes starts no empty line.
        {0, " Water the plants", ShortDate(2023, 3, 15), "Ferns first\nthen the cactus"},
        // The due day shows even while the task does not use it.
        {2, " <b>x</b>", ShortDate(2023, 3, 16), ""},
    };
    // The stored due date counts days: 45000 is 15 March 2023 and 45001 the day after. The labels
    // must be plain text, or the subject of task 2 would be rendered as a bold x instead of
    // showing its tags.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        TYellowForm* note = notes.CreateNote(Task(c.task));
        auto* title = Control<QLabel>(note, "TitleLabel");
        EXPECT_EQ(title->text(), c.title);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        auto* date = Control<QLabel>(note, "DateLabel");
        EXPECT_EQ(date->text(), c.date);
        EXPECT_EQ(date->textFormat(), Qt::PlainText);
        EXPECT_EQ(Memo(note)->toPlainText(), c.text);
        EXPECT_FALSE(Memo(note)->isReadOnly());
        // The accessible name leaves out the blank that leads the title, hence the cut of one
        // character.
        EXPECT_EQ(note->accessibleName(), "Note: " + c.title.mid(1));
        EXPECT_TRUE(note->Task() == Task(c.task));
        EXPECT_TRUE(note->IsOpen());
    }
}

// Both notes belong to the same task: the list opens a new window each time instead of bringing
// back the first, and the second covers it exactly.
TEST_F(YellowNotes, OpensAsAFramelessToolWindowAtTheSamePlaceEveryTime) {
    TYellowForm* first = notes.CreateNote(Task(0));
    TYellowForm* second = notes.CreateNote(Task(0));
    ASSERT_EQ(notes.Count(), 2);
    EXPECT_EQ(notes.Note(0), first);
    EXPECT_EQ(notes.Note(1), second);
    for (TYellowForm* note : {first, second}) {
        EXPECT_TRUE(note->isVisible());
        EXPECT_FALSE(note->isModal());
        EXPECT_EQ(note->parentWidget(), nullptr);
        EXPECT_EQ(note->windowType(), Qt::Tool);
        EXPECT_TRUE(note->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(note->geometry(), QRect(627, 421, 294, 210));
        EXPECT_EQ(note->minimumSize(), QSize(150, 80));
    }
    auto* sticky = Control<TDaStickyForm>(first, "DaStickyForm");
    EXPECT_EQ(sticky->Threshold(), 5);
    EXPECT_FALSE(sticky->AllowToLeaveScreen());
    EXPECT_TRUE(sticky->CanResize());
    EXPECT_TRUE(sticky->Active());
}

TEST_F(YellowNotes, ControlsSitWhereDesignedAndFollowTheirAnchoredEdges) {
    TYellowForm* note = notes.CreateNote(Task(0));
    // The label's size is read from the label itself rather than fixed here, so the table checks
    // its position and that resizing the note leaves its size alone.
    const QSize date = Control(note, "DateLabel")->size();
    const struct {
        const char* name;
        QRect designed;
        QRect at400x300;
    } cases[] = {
        {"Shape2", {0, 0, 294, 210}, {0, 0, 400, 300}},
        {"DaPanel1", {2, 2, 274, 15}, {2, 2, 380, 15}},
        {"TitleLabel", {0, 0, 274, 15}, {0, 0, 380, 15}}, // within DaPanel1
        {"CloseBtn", {277, 2, 15, 15}, {383, 2, 15, 15}},
        {"YellowMemo", {4, 20, 286, 173}, {4, 20, 392, 263}},
        {"Shape1", {4, 186, 286, 8}, {4, 276, 392, 8}},
        {"DateLabel", {QPoint(4, 195), date}, {QPoint(4, 285), date}},
        {"SizeCorner", {281, 197, 12, 12}, {387, 287, 12, 12}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Control(note, c.name)->geometry(), c.designed) << c.name;
    // The size is compared in device-independent pixels, so the check also holds on a scaled
    // screen, where the pixmap has more pixels than the label has units.
    for (const char* picture : {"CloseBtn", "SizeCorner"}) {
        const auto* label = Control<QLabel>(note, picture);
        EXPECT_EQ(label->pixmap().deviceIndependentSize().toSize(), label->size()) << picture;
    }
    // The note grows by 106 in width and 90 in height. Controls anchored to both sides stretch, as
    // the memo does from 286 x 173 to 392 x 263. Those anchored to one corner move instead, as the
    // close picture does from x 277 to 383.
    note->resize(400, 300);
    for (const auto& c : cases)
        EXPECT_EQ(Control(note, c.name)->geometry(), c.at400x300) << c.name;
}

// Task 3 has a due date that is no number. The exception must leave nothing behind: no entry in
// the list and no half-built window among the application's top-level widgets.
TEST_F(YellowNotes, ATaskThatCannotBeReadGivesNoNote) {
    EXPECT_THROW(notes.CreateNote(Task(3)), TError);
    EXPECT_EQ(notes.Count(), 0);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TYellowForm*>(window), nullptr);
}

TEST_F(YellowNotes, ClosingHidesTheNoteAndWritesItsTextIntoTheTaskButNotToDisk) {
    // Taken before any note is closed and compared after all six ways of closing, so a new file or
    // a changed task file would show up whichever way caused it.
    const QStringList disk = DiskState();
    const struct {
        const char* how;
        std::function<void(TYellowForm*)> close;
    } cases[] = {
        {"a click on the close picture",
         [](TYellowForm* note) {
             QTest::mouseClick(Control(note, "CloseBtn"), Qt::LeftButton);
         }},
        {"Esc",
         [](TYellowForm* note) {
             QTest::keyClick(Memo(note), Qt::Key_Escape);
         }},
        {"Ctrl+W",
         [](TYellowForm* note) {
             QTest::keyClick(Memo(note), Qt::Key_W, Qt::ControlModifier);
         }},
        {"the window system's close",
         [](TYellowForm* note) {
             note->close();
         }},
        {"Shift+Tab to the close picture and Space",
         [](TYellowForm* note) {
             QTest::keyClick(Memo(note), Qt::Key_Backtab, Qt::ShiftModifier);
             // Focus has to be on the close picture before Space is sent. The assertion leaves
             // only this lambda; the checks after the call still run.
             ASSERT_EQ(QApplication::focusWidget(), Control(note, "CloseBtn"));
             QTest::keyClick(Control(note, "CloseBtn"), Qt::Key_Space);
         }},
        {"a screen reader pressing the close picture",
         [](TYellowForm* note) {
             QAccessibleInterface* button =
                 QAccessible::queryAccessibleInterface(Control(note, "CloseBtn"));
             ASSERT_EQ(button->role(), QAccessible::PushButton);
             EXPECT_EQ(button->text(QAccessible::Name), "Close note");
             button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
             // Delivers events that are still queued before the test looks at the note.
             QApplication::processEvents();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Earlier cases have already written their text into this task, so it is put back first.
        // Otherwise the second case would end with the added words twice.
        Task(1).SetDescription("Balcony");
        TYellowForm* note = notes.CreateNote(Task(1));
        // Key shortcuts and keyboard focus work only in the active window, so the test waits for
        // activation before it types.
        note->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(note));
        TypeAtEnd(note, " and roses");
        c.close(note);
        EXPECT_FALSE(note->IsOpen());
        EXPECT_FALSE(note->isVisible());
        EXPECT_EQ(Task(1).Description(), "Balcony and roses");
        EXPECT_EQ(notes.Note(notes.Count() - 1), note) << "a closed note stays in the list";
    }
    EXPECT_EQ(DiskState(), disk);
}

TEST_F(YellowNotes, ClosingTheNotesOfATaskClosesAllOfThatVeryTaskAndNoOther) {
    TYellowForm* open = notes.CreateNote(Task(0));
    TYellowForm* closedBefore = notes.CreateNote(Task(0));
    TYellowForm* sameSubject = notes.CreateNote(Task(1));
    // The description of task 0 goes through four values: the closed note's text when it is
    // closed, then the later edit, then the open note's text, then the closed note's text again.
    // Task 1 has the same subject but is another task, so its note stays open and its text
    // unwritten.
    Memo(open)->setPlainText("from the open note");
    Memo(closedBefore)->setPlainText("from the note closed before");
    Memo(sameSubject)->setPlainText("from the other task's note");
    notes.CloseNote(closedBefore);
    Task(0).SetDescription("edited since");

    notes.CloseNotesOfTask(Task(0));
    EXPECT_FALSE(open->IsOpen());
    EXPECT_FALSE(open->isVisible());
    // In the order they were made: the closed note writes its text again,
    // last.
    EXPECT_EQ(Task(0).Description(), "from the note closed before");
    EXPECT_TRUE(sameSubject->IsOpen());
    EXPECT_TRUE(sameSubject->isVisible());
    EXPECT_EQ(Task(1).Description(), "Balcony");
    EXPECT_EQ(notes.Count(), 3);
}

TEST_F(YellowNotes, StoringTheTextsOfOpenNotesLeavesThemOpenAndClosedNotesAlone) {
    TYellowForm* open = notes.CreateNote(Task(0));
    TYellowForm* closed = notes.CreateNote(Task(1));
    // The memo shows no empty line after the cactus, so the Return typed first starts the third
    // line directly. The stored text therefore has one line feed before the herbs and none at the
    // end.
    TypeAtEnd(open, "\nand the herbs");
    Memo(closed)->setPlainText("closed long ago");
    notes.CloseNote(closed);
    Task(1).SetDescription("changed in the editor");

    notes.StoreOpenNoteTexts();
    EXPECT_EQ(Task(0).Description(), "Ferns first\nthen the cactus\nand the herbs");
    EXPECT_EQ(Task(1).Description(), "changed in the editor");
    EXPECT_TRUE(open->IsOpen());
    EXPECT_TRUE(open->isVisible());
}

// The sync changes tasks under open notes: a note shows what arrived, and
// never takes back notes that changed under it unless the user wrote in it.
TEST_F(YellowNotes, OpenNotesShowWhatChangedUnderThemAndKeepOnlyWhatTheUserWrote) {
    TYellowForm* untouched = notes.CreateNote(Task(0));
    TYellowForm* written = notes.CreateNote(Task(1));
    TypeAtEnd(written, " and the roof");
    Task(0).SetSubject("Water the ferns");
    Task(0).SetDescription("Ferns only");
    Task(0).SetDueDate(45001);
    Task(1).SetDescription("Balcony, said the laptop");

    // The note the user typed in keeps its whole text; the two versions are not merged, and the
    // laptop's words are lost when the note is stored. The untouched note takes over subject, day
    // and text.
    notes.RefreshOpenNotes();
    EXPECT_EQ(Control<QLabel>(untouched, "TitleLabel")->text(), " Water the ferns");
    EXPECT_EQ(untouched->windowTitle(), "Note: Water the ferns");
    EXPECT_EQ(Control<QLabel>(untouched, "DateLabel")->text(),
              ShortDate(2023, 3, 16));
    EXPECT_EQ(untouched->Text(), "Ferns only");
    EXPECT_EQ(written->Text(), "Balcony and the roof") << "what the user wrote stays";

    notes.StoreOpenNoteTexts();
    EXPECT_EQ(Task(0).Description(), "Ferns only");
    EXPECT_EQ(Task(1).Description(), "Balcony and the roof");

    // No refresh follows this change, so the note still shows the older text when it is closed.
    // Since the user wrote nothing in it, closing must not put that older text over the newer one.
    Task(0).SetDescription("changed in the editor");
    notes.CloseNote(untouched);
    EXPECT_EQ(Task(0).Description(), "changed in the editor")
        << "a note left as it was takes nothing back";
}

TEST_F(YellowNotes, TheListDestroysItsNotesOpenOrClosedWithoutWritingTheirTexts) {
    auto list = std::make_unique<TYellowList>();
    // A QPointer turns null when its object is destroyed, which lets the test see the deletion
    // without touching a freed widget.
    QPointer<TYellowForm> open = list->CreateNote(Task(0));
    QPointer<TYellowForm> closed = list->CreateNote(Task(1));
    list->CloseNote(closed);
    TypeAtEnd(open, " typed before the end");

    list.reset();
    EXPECT_TRUE(open.isNull());
    EXPECT_TRUE(closed.isNull());
    // The description still has its final line feed and lacks the typed words. Text that is to be
    // kept has to be stored, or its note closed, before the list goes.
    EXPECT_EQ(Task(0).Description(), "Ferns first\nthen the cactus\n");
}

// Once a task is gone its element is freed; under AddressSanitizer any read
// or write through a note's old handle stops the test.
TEST_F(YellowNotes, ANoteNeverReachesItsTaskAgainOnceTheTaskHasGone) {
    std::unique_ptr<TToDoDocument> elsewhere;
    const struct {
        const char* how;
        std::function<TXMLToDoType()> task;
        std::function<void(const TXMLToDoType&)> takeAway;
    } cases[] = {
        {"removed from its document", [this] { return Task(0); },
         [this](const TXMLToDoType& task) {
             Tasks().Remove(task);
         }},
        {"its whole document freed",
         [&elsewhere] {
             elsewhere = std::make_unique<TToDoDocument>();
             elsewhere->LoadFromText("<ToDoData><TaskData><ToDo><Subject>Away</Subject>"
                                     "<DueDate>45000</DueDate><Description/></ToDo>"
                                     "</TaskData></ToDoData>");
             return elsewhere->ToDoData().TaskData().ToDo(0);
         },
         [&elsewhere](const TXMLToDoType&) {
             elsewhere.reset();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The first case removes a task, so the document is loaded afresh for each case.
        files.Tasks().LoadFromText(kTasks.toStdString());
        TYellowList list;
        const TXMLToDoType leaving = c.task();
        TYellowForm* note = list.CreateNote(leaving);
        // Long enough for pugixml to keep it in a block of its own, which
        // goes back to the system with the element.
        const QString longText(20000, QLatin1Char('n'));
        Memo(note)->setPlainText(longText);

        // Closing writes the long text into the element, so it has to come before the task is
        // taken away.
        list.CloseNotesOfTask(leaving);
        EXPECT_EQ(leaving.Description(), longText);
        c.takeAway(leaving);
        // From here on the note must report no task, whether only its element was removed or the
        // whole document was freed.
        EXPECT_TRUE(note->Task().IsNull());

        // In the first case the removal has moved the tasks down, so position 1 is now the one
        // with the markup subject. In the second case it is still the Balcony task. Either has a
        // due date that can be read, so a note can be made.
        const TXMLToDoType staying = Tasks().ToDo(1);
        TYellowForm* other = list.CreateNote(staying);
        Memo(other)->setPlainText("still written");
        list.StoreOpenNoteTexts();
        EXPECT_EQ(staying.Description(), "still written");
        // Closing by task also visits notes that are already closed and would write their text
        // again. Here the closed note's task is gone, so the call with the old handle and the
        // calls for living tasks must all pass it by, leaving the text in its memo as it was.
        list.CloseNotesOfTask(leaving);
        list.CloseNotesOfTask(Tasks().ToDo(0));
        list.CloseNotesOfTask(staying);
        EXPECT_FALSE(other->IsOpen());
        EXPECT_EQ(Memo(note)->toPlainText(), longText);
    }
}
