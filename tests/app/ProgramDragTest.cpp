#include "app/ProgramWindowsFixture.h"
#include "ui/main/TabStrip.h"

#include <QDrag>
#include <QGuiApplication>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

// Task rows dragged with the mouse from the program's list onto one of its
// tabs. Dragging needs a real X server: the platform's drag loop follows
// the pointer events the window receives, which these tests send.

namespace {

class ProgramDrag : public ProgramWindows {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the offscreen platform has no drag loop";
    }

    QTabBar* Tabs() const { return Main().TabStrip()->TheTabSet(); }

    // Presses on row `row` and drags it to `target` (tab bar coordinates),
    // where the button is let go. The moves after the drag has started
    // run inside the drag loop, as the pointer would move during it.
    void DragRowTo(int row, QPoint target) {
        QWindow* handle = Main().windowHandle();
        const QPoint start = View()->viewport()->mapTo(&Main(), RowPoint(row));
        const QPoint end = Tabs()->mapTo(&Main(), target);
        bool dragged = false;
        QTimer whileDragging;
        whileDragging.setInterval(5);
        QObject::connect(&whileDragging, &QTimer::timeout, [&] {
            if (dragged || !View()->findChild<QDrag*>())
                return;
            dragged = true;
            QTest::mouseMove(handle, end - QPoint(0, 1));
            QTest::mouseMove(handle, end);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
        });
        whileDragging.start();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // Far enough to start a drag; the drag loop runs inside this move.
        QTest::mouseMove(handle, start + QPoint(0, 4));
        QTest::mouseMove(handle, start + QPoint(0, 2 * QApplication::startDragDistance() + 4));
        ASSERT_TRUE(dragged) << "no drag started from the list";
    }
};

} // namespace

TEST_F(ProgramDrag, RowsDraggedOntoAnotherTabMoveThereAndLeaveTheList) {
    Make();
    ASSERT_EQ(Subjects(), (QStringList{"a", "b", "c"}));
    ClickRow(1);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(2));
    ASSERT_EQ(View()->SelectedRows().size(), 2);

    DragRowTo(1, Tabs()->tabRect(1).center());
    EXPECT_EQ(Subjects(), QStringList{"a"}) << "both selected rows left the first tab";
    EXPECT_EQ(Main().TabStrip()->CurrentTab(), 0) << "the drop selects no tab";

    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(1).center());
    EXPECT_EQ(Subjects(), (QStringList{"b", "c", "w"}));
    Quit();
    Start();
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(1).center());
    EXPECT_EQ(Subjects(), (QStringList{"b", "c", "w"})) << "the move was saved on closing";
}

TEST_F(ProgramDrag, ADropOnTheCurrentTabOrBesideTheTabsMovesNothing) {
    Make();
    ClickRow(0);
    DragRowTo(0, Tabs()->tabRect(0).center());
    EXPECT_EQ(Subjects(), (QStringList{"a", "b", "c"}));
    ClickRow(0);
    DragRowTo(0, QPoint(Tabs()->tabRect(1).right() + 30, Tabs()->height() / 2));
    EXPECT_EQ(Subjects(), (QStringList{"a", "b", "c"}));
}
