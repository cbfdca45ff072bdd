#include "data/ToDoU.h"
#include "reminders/YellowF.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QRect& rect, std::ostream* out) {
    *out << '(' << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

namespace {

constexpr std::string_view kTasks = "<ToDoData><TaskData><ToDo>"
                                    "<Subject>Call the plumber</Subject><DueDate>45000</DueDate>"
                                    "<Description>About the kitchen tap</Description>"
                                    "</ToDo></TaskData></ToDoData>";

const QRect kDesigned(627, 421, 294, 210);

// Notes on a real X server, moved and resized with the mouse the way a user
// does it.
class YellowNoteOnScreen : public ::testing::Test {
protected:
    YellowNoteOnScreen() { document.LoadFromText(kTasks); }

    TYellowForm* ShowNote() {
        TYellowForm* note = notes.CreateNote(document.ToDoData().TaskData().ToDo(0));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(note));
        // Under a window manager Qt once took a new note for being in the
        // screen's corner while it stood at its place.
        EXPECT_EQ(SettledGeometry(note, kDesigned), kDesigned);
        return note;
    }

    // Where the note is once the window system has caught up: it reports
    // the program's moves back late, one by one, and Qt takes each report
    // for the window's place until the last one has come.
    static QRect SettledGeometry(TYellowForm* note, QRect expected) {
        static_cast<void>(QTest::qWaitFor([&] { return note->geometry() == expected; }));
        return note->geometry();
    }

    // Presses `button` on the middle of the title, moves the mouse by
    // `offset` and lets go.
    static void DragTitle(TYellowForm* note, QPoint offset, Qt::MouseButton button) {
        QWidget* title = note->findChild<QWidget*>(QStringLiteral("TitleLabel"));
        ASSERT_NE(title, nullptr);
        QPoint mouse = title->mapToGlobal(title->rect().center());
        QTest::mousePress(title, button, {}, title->mapFromGlobal(mouse));
        mouse += offset;
        QTest::mouseMove(title, title->mapFromGlobal(mouse));
        QCoreApplication::processEvents();
        QTest::mouseRelease(title, button, {}, title->mapFromGlobal(mouse));
    }

    // A drag on the window itself, as the window system delivers it: the
    // left button goes down at `from` (window coordinates) and the mouse
    // goes `steps` times by `step` across the screen, wherever the window
    // has gone meanwhile.
    static void DragOnWindow(TYellowForm* note, QPoint from, QPoint step, int steps) {
        QWindow* window = note->windowHandle();
        QPoint mouse = window->mapToGlobal(from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int i = 0; i < steps; ++i) {
            mouse += step;
            QTest::mouseMove(window, window->mapFromGlobal(mouse));
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(mouse));
    }

    TToDoDocument document;
    TYellowList notes;
};

} // namespace

TEST_F(YellowNoteOnScreen, OnlyTheLeftButtonOnTheTitleMovesTheNote) {
    const struct {
        Qt::MouseButton button;
        QRect expected;
    } cases[] = {
        {Qt::LeftButton, kDesigned.translated(-120, -80)},
        {Qt::RightButton, kDesigned},
        {Qt::MiddleButton, kDesigned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TYellowForm* note = ShowNote();
        DragTitle(note, {-120, -80}, c.button);
        EXPECT_EQ(SettledGeometry(note, c.expected), c.expected);
        notes.CloseNote(note);
    }
}

TEST_F(YellowNoteOnScreen, DraggedByTheTitleItSticksToAWorkAreaEdgeNearerThan5Pixels) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int left = work.x();
    const int top = work.y();
    const int leftAtRight = work.x() + work.width() - kDesigned.width();
    const int topAtBottom = work.y() + work.height() - kDesigned.height();
    const int middleX = kDesigned.x();
    const int middleY = kDesigned.y();
    const struct {
        const char* edge;
        QPoint dragTo;
        QPoint expected;
    } cases[] = {
        // Nearer than 5 pixels: 5 off is not near yet.
        {"left, 1 off", {left + 1, middleY}, {left, middleY}},
        {"left, 4 off", {left + 4, middleY}, {left, middleY}},
        {"left, 5 off", {left + 5, middleY}, {left + 5, middleY}},
        {"left, 6 off", {left + 6, middleY}, {left + 6, middleY}},
        {"top, 4 off", {middleX, top + 4}, {middleX, top}},
        {"top, 6 off", {middleX, top + 6}, {middleX, top + 6}},
        {"right, 4 off", {leftAtRight - 4, middleY}, {leftAtRight, middleY}},
        {"right, 6 off", {leftAtRight - 6, middleY}, {leftAtRight - 6, middleY}},
        {"bottom, 3 off", {middleX, topAtBottom - 3}, {middleX, topAtBottom}},
        {"bottom, 6 off", {middleX, topAtBottom - 6}, {middleX, topAtBottom - 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        TYellowForm* note = ShowNote();
        DragTitle(note, c.dragTo - kDesigned.topLeft(), Qt::LeftButton);
        const QRect expected(c.expected, kDesigned.size());
        EXPECT_EQ(SettledGeometry(note, expected), expected);
        notes.CloseNote(note);
    }
}

TEST_F(YellowNoteOnScreen, ItsGripAndItsEdgesResizeItButNeverBelow150By80) {
    const int right = kDesigned.x() + kDesigned.width();
    const int bottom = kDesigned.y() + kDesigned.height();
    const struct {
        const char* where;
        QPoint from;
        QPoint step;
        int steps;
        QRect expected;
    } cases[] = {
        {"the grip, outwards", {287, 203}, {5, 4}, 8, {627, 421, 334, 242}},
        {"the grip, far inwards", {287, 203}, {-20, -20}, 8, {627, 421, 150, 80}},
        {"the left edge, inwards", {2, 100}, {10, 0}, 3, {657, 421, 264, 210}},
        {"the left edge, far inwards", {2, 100}, {25, 0}, 8, {right - 150, 421, 150, 210}},
        {"the top edge, far inwards", {150, 1}, {0, 20}, 8, {627, bottom - 80, 294, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TYellowForm* note = ShowNote();
        DragOnWindow(note, c.from, c.step, c.steps);
        EXPECT_EQ(SettledGeometry(note, c.expected), c.expected);
        notes.CloseNote(note);
    }
}

TEST_F(YellowNoteOnScreen, ASecondNoteOfTheSameTaskLiesOnTopOfTheFirst) {
    TYellowForm* first = ShowNote();
    TYellowForm* second = ShowNote();
    EXPECT_EQ(first->geometry(), second->geometry());
    const QPoint middle = kDesigned.center();
    QTRY_VERIFY(QApplication::widgetAt(middle) &&
                QApplication::widgetAt(middle)->window() == second);
}
