/*
 * Shows a real TBaseForm and checks how it moves, where it appears and how its parts are laid out.
 * The fixture owns the dialog and simulates dragging with the mouse. The main window is registered
 * with the class itself and not with one dialog, so it outlasts a test unless it is cleared.
 */
#include "widgets/BaseF.h"

#include "widgets/WindowUtils.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class BaseForm : public ::testing::Test {
protected:
    // The main window in the centring test is a local that is gone by now, so the pointer to it
    // must not stay behind for the next test.
    void TearDown() override { TBaseForm::SetMainForm(nullptr); }

    // Drags the given header part 40 right and 30 down on the screen with
    // one button held.
    void DragHeaderPart(QWidget* part, Qt::MouseButton button) {
        // Points are kept in screen coordinates and mapped back before each event, because the
        // part moves along with the dialog during the drag. The five steps of (8, 6) add up to
        // (40, 30).
        const QPoint start = part->mapToGlobal(QPoint(5, 5));
        QTest::mousePress(part, button, {}, part->mapFromGlobal(start));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(part, part->mapFromGlobal(start + QPoint(8, 6) * step));
        QTest::mouseRelease(part, button, {}, part->mapFromGlobal(start + QPoint(40, 30)));
    }

    TBaseForm form;
};

} // namespace

TEST_F(BaseForm, TheLeftButtonDragsTheDialogByAnyPartOfTheHeader) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (QWidget* part :
         {form.HeaderImg(), static_cast<QWidget*>(form.Image3()),
          static_cast<QWidget*>(form.TitleLabel()), static_cast<QWidget*>(form.SubTitleLabel())}) {
        // Read anew for each part, since the drag before has already moved the dialog.
        const QPoint before = form.pos();
        DragHeaderPart(part, Qt::LeftButton);
        EXPECT_EQ(form.pos(), before + QPoint(40, 30)) << part->metaObject()->className();
    }
}

TEST_F(BaseForm, TheRightButtonDoesNotMoveTheDialog) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint before = form.pos();
    DragHeaderPart(form.TitleLabel(), Qt::RightButton);
    DragHeaderPart(form.HeaderImg(), Qt::RightButton);
    EXPECT_EQ(form.pos(), before);
}

TEST_F(BaseForm, EveryShowingCentresOverTheMainWindowInsideTheWorkArea) {
    const TRect workArea = WorkArea();
    // The expected corner (0, 0) below holds only for a work area that starts there, so the test
    // stops on other screens.
    ASSERT_EQ(workArea.Left, 0);
    ASSERT_EQ(workArea.Top, 0);
    const int right = workArea.Right;
    const int bottom = workArea.Bottom;
    QWidget mainForm;
    TBaseForm::SetMainForm(&mainForm);
    // For the first row, 100 + (482 - 403) / 2 = 139 and 50 + (454 - 341) / 2 = 106, with halves
    // cut off. The other two rows end at the edges of the work area.
    const struct {
        const char* what;
        QPoint mainAt;
        QPoint dialogAt;
    } cases[] = {
        {"main window inside", {100, 50}, {139, 106}},
        {"main window off the top-left", {-200, -100}, {0, 0}},
        {"main window off the bottom-right",
         {right - 200, bottom - 200},
         {right - 403, bottom - 341}},
    };
    for (const auto& c : cases) {
        mainForm.setGeometry(QRect(c.mainAt, QSize(482, 454)));
        form.show();
        EXPECT_EQ(form.geometry(), QRect(c.dialogAt, QSize(403, 341))) << c.what;
        // Moves the dialog away before hiding it, so the next showing has to place it anew and
        // cannot pass with a leftover position.
        form.move(1, 1);
        form.hide();
    }
}

TEST_F(BaseForm, WithoutAMainWindowItCentresOverTheWorkArea) {
    const TRect workArea = WorkArea();
    form.show();
    EXPECT_EQ(form.pos(), QPoint(workArea.Left + (workArea.Width() - 403) / 2,
                                 workArea.Top + (workArea.Height() - 341) / 2));
}

TEST_F(BaseForm, TheHeaderFollowsTheDialogsWidthAndTheBodyFillsTheRest) {
    form.resize(500, 400);
    form.show();
    // A border of 1 pixel on each side leaves 500 - 2 = 498 in width. The header takes 56 pixels
    // from y = 1, so the body starts at 57 and has 400 - 57 - 1 = 342 left.
    EXPECT_EQ(form.HeaderPanel()->geometry(), QRect(1, 1, 498, 56));
    EXPECT_EQ(form.HeaderImg()->geometry(), QRect(0, 0, 498, 56));
    EXPECT_EQ(form.Body()->geometry(), QRect(1, 57, 498, 342));
}
