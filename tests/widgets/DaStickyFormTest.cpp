/*
 * Exercises TDaStickyForm on a real frameless window, from creation through dragging, snapping and
 * border resizing. A press on the title strip calls BeginMove, after which mouse moves shift the
 * window; other tests call ProposeMove directly to set up a held position and its pull. Border
 * tests send the mouse to the platform window instead of a widget, so that the sticky form can
 * take a press before the body under it sees it. The expected positions need a work area that
 * starts at (0, 0) and a platform that lets a program place its windows.
 */
#include "util/Error.h"
#include "widgets/DaStickyFormU.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A title strip that starts the program's own move, as the program's
// frameless windows do.
class TTitleStrip final : public QWidget {
public:
    TTitleStrip(QWidget* parent, TDaStickyForm*& sticky) : QWidget(parent), sticky_(sticky) {}

protected:
    // Passes the screen position, because the strip travels with the window and a local position
    // would change meaning during the move. The strip handles nothing after the press; the sticky
    // form follows the mouse itself.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            sticky_->BeginMove(event->globalPosition().toPoint());
    }

private:
    // Refers to the fixture's own pointer, which is read at each press, so that variable must
    // outlive any press on the strip.
    TDaStickyForm*& sticky_;
};

// Covers the window below the title, border included, as the program's
// lists and panels do.
class TPressCounter final : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // Without a call to the base class the event stays accepted, so the press ends here and does
    // not travel on to the parent window.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A frameless 300 x 200 window with a title strip along its top and a body
// under it, held by a TDaStickyForm with threshold 15.
class StickyWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        window->setGeometry(100, 100, 300, 200);
        sticky = new TDaStickyForm(window.get());
        // Replaces the default threshold of 30; the distances in the tests are worked out for 15.
        sticky->SetThreshold(15);
        title = new TTitleStrip(window.get(), sticky);
        title->setFixedHeight(24);
        body = new TPressCounter(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(title);
        layout->addWidget(body, 1);
        window->show();
        // Screen positions and the platform window are dependable only once the window is shown. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QWindow* Handle() const { return window->windowHandle(); }

    // Mouse actions on the title at screen positions, the way a user drags.
    void PressTitleAt(QPoint global) {
        // The screen point is converted at the time of the call, since the same point has another
        // local position after the window has moved.
        QTest::mousePress(title, Qt::LeftButton, {}, title->mapFromGlobal(global));
    }
    void MoveTitleTo(QPoint global) {
        QTest::mouseMove(title, title->mapFromGlobal(global));
        // Lets events queued by the move arrive before the caller looks at the window's position.
        QCoreApplication::processEvents();
    }
    void ReleaseTitleAt(QPoint global) {
        QTest::mouseRelease(title, Qt::LeftButton, {}, title->mapFromGlobal(global));
    }

    // Mouse actions on the window itself, as the window system delivers them.
    void MoveOnWindowTo(QPoint local) { QTest::mouseMove(Handle(), local); }
    void DragOnWindow(QPoint from, QPoint step, int steps) {
        QTest::mousePress(Handle(), Qt::LeftButton, {}, from);
        // The window follows the mouse, so each step starts from the same
        // place relative to the window's moved or resized corner.
        QPoint local = from;
        for (int i = 0; i < steps; ++i) {
            local += step;
            QTest::mouseMove(Handle(), local);
        }
        QTest::mouseRelease(Handle(), Qt::LeftButton, {}, local);
    }

    std::unique_ptr<QWidget> window;
    TDaStickyForm* sticky = nullptr;
    TTitleStrip* title = nullptr;
    TPressCounter* body = nullptr;
};

// Uses the fixture's window size, so a proposed rectangle asks for a move and not a resize.
TRect At(int left, int top) {
    return {left, top, left + 300, top + 200};
}

// No override cursor also reads as an arrow here, so tests that need to know that the override is
// gone check for a null pointer themselves.
Qt::CursorShape ShownCursor() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(TDaStickyFormCreation, NeedsATopLevelWindowOfItsOwnAndStartsWithTheDesignDefaults) {
    QWidget form;
    QWidget* child = new QWidget(&form);
    const auto creationError = [](QWidget* owner) {
        try {
            TDaStickyForm sticky(owner);
        } catch (const TError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(creationError(nullptr), "Owner of TStickyForm component must be a form");
    EXPECT_EQ(creationError(child), "Owner of TStickyForm component must be a form");

    // Must stay alive during the next attempt, since it is the existing instance that makes a
    // second one on the same form fail.
    auto* sticky = new TDaStickyForm(&form);
    EXPECT_EQ(creationError(&form), "Only one instance allowed for TStickyForm!");
    EXPECT_TRUE(sticky->Active());
    EXPECT_EQ(sticky->Threshold(), 30);
    EXPECT_TRUE(sticky->AllowToLeaveScreen());
    EXPECT_FALSE(sticky->CanResize());
}

TEST_F(StickyWindow, DraggingTheTitleNearTheLeftEdgeSnapsAndHolds) {
    window->move(60, 100);
    // This is 20 right of and 10 below the window's corner, inside the 24 high title. The steps
    // then propose a left of 60 - 20 = 40 and of 40 - 30 = 10, and the latter is within the
    // threshold.
    QPoint mouse(80, 110);
    PressTitleAt(mouse);
    MoveTitleTo(mouse += QPoint(-20, 0));
    EXPECT_EQ(window->pos(), QPoint(40, 100));
    MoveTitleTo(mouse += QPoint(-30, 0));
    EXPECT_EQ(window->pos(), QPoint(0, 100)) << "10 from the edge: held at it";
    EXPECT_EQ(sticky->HorizontalPull(), 10);
    MoveTitleTo(mouse += QPoint(0, 7));
    EXPECT_EQ(window->pos(), QPoint(0, 107)) << "still held while moving along the edge";
    ReleaseTitleAt(mouse);
    EXPECT_FALSE(sticky->IsMoving());

    MoveTitleTo(mouse += QPoint(-50, 0));
    EXPECT_EQ(window->pos(), QPoint(0, 107)) << "no drag after the release";
}

TEST_F(StickyWindow, APullLeftFromTheLastDragCountsTowardsTheNext) {
    // Leaves the window at the edge with a pull of 10 before any mouse button is pressed.
    EXPECT_EQ(sticky->ProposeMove(At(10, 300)), At(0, 300));
    ASSERT_EQ(sticky->HorizontalPull(), 10);

    QPoint mouse = window->pos() + QPoint(150, 10);
    PressTitleAt(mouse);
    MoveTitleTo(mouse += QPoint(6, 0));
    EXPECT_EQ(window->pos().x(), 0) << "pull 16 collected, not yet over the threshold";
    // The collected pull is tested before the new step is added. On the step of 6 it was still 10,
    // so the window was held and the pull grew to 16. Now 16 exceeds 15, and the window lands at 1
    // + 16 = 17.
    MoveTitleTo(mouse += QPoint(1, 0));
    EXPECT_EQ(window->pos().x(), 17) << "released where the mouse has taken it";
    EXPECT_EQ(sticky->HorizontalPull(), 0);
    ReleaseTitleAt(mouse);
}

TEST_F(StickyWindow, AMoveByTheWindowSystemEndsHoldingButTheProgramsOwnMovesDoNot) {
    sticky->ProposeMove(At(10, 5));
    ASSERT_EQ(window->pos(), QPoint(0, 0));
    ASSERT_EQ(sticky->HorizontalPull(), 10);
    ASSERT_EQ(sticky->VerticalPull(), 5);

    window->move(200, 150);
    // Delivers the events caused by the program's own move, so the unchanged pulls show that these
    // events were seen and did not clear them.
    QCoreApplication::processEvents();
    EXPECT_EQ(sticky->HorizontalPull(), 10);
    EXPECT_EQ(sticky->VerticalPull(), 5);

    // Moving the platform window directly is what a window manager does.
    Handle()->setPosition(250, 120);
    // The platform may report the new position later, so the check is repeated until it matches or
    // times out.
    QTRY_COMPARE(window->pos(), QPoint(250, 120));
    EXPECT_EQ(sticky->HorizontalPull(), 0);
    EXPECT_EQ(sticky->VerticalPull(), 0);
}

TEST_F(StickyWindow, SnapsNothingWhileInactive) {
    sticky->SetActive(false);
    // The window still moves when inactive, but exactly to the proposed place and without
    // collecting a pull.
    EXPECT_EQ(sticky->ProposeMove(At(10, 5)), At(10, 5));
    EXPECT_EQ(window->pos(), QPoint(10, 5));
    EXPECT_EQ(sticky->HorizontalPull(), 0);
}

TEST_F(StickyWindow, DraggingTheBottomRightGripGrowsTheWindow) {
    sticky->SetCanResize(true);
    DragOnWindow({290, 190}, {5, 4}, 8);
    // Eight steps of (5, 4) add 40 to the width and 32 to the height, while the top left corner
    // stays put.
    EXPECT_EQ(window->geometry(), QRect(100, 100, 340, 232));
    EXPECT_EQ(body->presses, 0) << "the press went to the border, not the body under it";
}

TEST_F(StickyWindow, DraggingTheLeftEdgeKeepsTheRightEdgeAndTheMinimumSize) {
    sticky->SetCanResize(true);
    window->setMinimumSize(260, 150);
    DragOnWindow({2, 100}, {10, 0}, 6);
    // The right edge stays at 400. Moving the left edge by the full 60 would leave a width of 240,
    // so the minimum of 260 stops it at 400 - 260 = 140.
    EXPECT_EQ(window->geometry(), QRect(140, 100, 260, 200));
}

TEST_F(StickyWindow, TheBorderDoesNothingWithoutCanResize) {
    DragOnWindow({290, 190}, {-5, -4}, 4);
    EXPECT_EQ(window->size(), QSize(300, 200));
    // The same grip point as in the growing test now lets the press through to the body.
    EXPECT_EQ(body->presses, 1);
}

TEST_F(StickyWindow, AMaximisedWindowIsNotResizedByItsBorder) {
    sticky->SetCanResize(true);
    window->showMaximized();
    // Maximising can take effect later, so the geometry is recorded only after the state has
    // changed and pending events are handled.
    QTRY_VERIFY(window->isMaximized());
    QCoreApplication::processEvents();
    const QRect maximised = window->geometry();
    DragOnWindow({maximised.width() - 10, maximised.height() - 10}, {-5, -5}, 4);
    EXPECT_EQ(window->geometry(), maximised);
    EXPECT_EQ(body->presses, 1);
}

TEST_F(StickyWindow, HoveringTheBorderShowsTheMatchingCursorUntilThePointerLeavesIt) {
    sticky->SetCanResize(true);
    // The bottom right corner is tried 10 pixels in, the other corners and edges only 2 or 3. The
    // interior point must stay last, because the check after the loop expects no override cursor
    // to be left.
    const struct {
        QPoint at;
        Qt::CursorShape cursor;
    } cases[] = {
        {{290, 190}, Qt::SizeFDiagCursor}, {{2, 2}, Qt::SizeFDiagCursor},
        {{297, 2}, Qt::SizeBDiagCursor},   {{2, 197}, Qt::SizeBDiagCursor},
        {{2, 100}, Qt::SizeHorCursor},     {{297, 100}, Qt::SizeHorCursor},
        {{150, 2}, Qt::SizeVerCursor},     {{150, 197}, Qt::SizeVerCursor},
        {{150, 100}, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        MoveOnWindowTo(c.at);
        EXPECT_EQ(ShownCursor(), c.cursor) << "at " << c.at.x() << ", " << c.at.y();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the widget's own cursor is back";

    MoveOnWindowTo({290, 190});
    // Switching resizing off must remove the cursor at once, without waiting for a mouse move, and
    // the next move in the same zone must not bring it back.
    sticky->SetCanResize(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    MoveOnWindowTo({291, 191});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
