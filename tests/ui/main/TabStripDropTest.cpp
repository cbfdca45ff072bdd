#include "ui/main/TabStripFixture.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

// Task rows dragged from the list onto the strip. Dragging needs a real
// X server: the platform's drag loop is driven by the window's pointer
// events, which these tests send.

namespace {

class TabStripDrop : public TabStrip {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the offscreen platform has no drag loop";
    }

    // Drags from `source` and drops at `target` (bar coordinates), through
    // the platform's own drag loop driven by window-level pointer events.
    // Gives the tabs reported as drop targets.
    QList<int> DragTo(QWidget* source, QPoint target) {
        QList<int> dropped;
        const auto connection =
            QObject::connect(strip, &TTabStrip::tasksDropped, [&](int tab) { dropped << tab; });
        QWindow* handle = window.windowHandle();
        const QPoint start = list->mapTo(&window, list->rect().center());
        const QPoint end = Bar()->mapTo(&window, target);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // Queued after the press, so that it runs inside the drag loop.
        QTimer::singleShot(0, [=] {
            QTest::mouseMove(handle, start + QPoint(0, 20));
            QTest::mouseMove(handle, end - QPoint(0, 1));
            QTest::mouseMove(handle, end);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
        });
        auto* drag = new QDrag(source);
        auto* rows = new QMimeData;
        rows->setData(QStringLiteral("application/x-tasklume-task-rows"), QByteArray("0"));
        drag->setMimeData(rows);
        const Qt::DropAction action = drag->exec(Qt::MoveAction);
        QObject::disconnect(connection);
        EXPECT_EQ(action == Qt::MoveAction, !dropped.isEmpty());
        return dropped;
    }
};

} // namespace

TEST_F(TabStripDrop, TaskRowsDroppedOnAnotherTabAreReportedForThatTab) {
    Make({"A", "B", "C"});
    Start(0);
    EXPECT_EQ(DragTo(list, Bar()->tabRect(2).center()), QList<int>{2});
    EXPECT_EQ(DragTo(list, Bar()->tabRect(1).topLeft() + QPoint(1, 1)), QList<int>{1});
    EXPECT_EQ(strip->CurrentTab(), 0) << "a drop selects nothing";
}

TEST_F(TabStripDrop, DropsOnTheCurrentTabBesideTheTabsOrFromElsewhereAreRefused) {
    Make({"A", "B", "C"});
    Start(0);
    EXPECT_TRUE(DragTo(list, Bar()->tabRect(0).center()).isEmpty());
    EXPECT_TRUE(DragTo(list, QPoint(Bar()->tabRect(2).right() + 20, 5)).isEmpty());
    QWidget elsewhere(&window);
    EXPECT_TRUE(DragTo(&elsewhere, Bar()->tabRect(2).center()).isEmpty());
}

TEST_F(TabStripDrop, AfterScrollingADropLandsOnTheTabUnderThePointer) {
    Make({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"}, {}, 200);
    Start(0);
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(ScrollButton("ScrollRightButton"), Qt::LeftButton);
    const int shown = strip->TabUnderPointer(QPoint(10, 5));
    ASSERT_GE(shown, 1);
    EXPECT_EQ(DragTo(list, QPoint(10, 5)), QList<int>{shown});
    const QRect next = ShownRect(shown + 1).translated(-Bar()->pos());
    EXPECT_EQ(DragTo(list, next.center()), QList<int>{shown + 1});
}
