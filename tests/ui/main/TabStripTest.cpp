#include "ui/main/MainActions.h"
#include "ui/main/TabStripFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST_F(TabStrip, ShowsEachTitlePaddedAndStartsWithoutACurrentTab) {
    Make({"General", "R&D", ""});
    EXPECT_EQ(Entries(), (QStringList{"  General  ", "  R&D  ", "    "}));
    EXPECT_EQ(strip->CurrentTab(), -1);
    EXPECT_EQ(Bar()->tabText(1), "  R&&D  ") << "an ampersand is text, not a mnemonic";
}

struct StartCase {
    int lastTab;
    int selected;
};

class StartTab : public TabStrip, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTab, IsTheStoredTabOrElseTheFirst) {
    const StartCase c = GetParam();
    Make({"A", "B", "C"});
    files.Settings().SetLastTab(c.lastTab);
    strip->SelectStartTab(c.lastTab);
    EXPECT_EQ(strip->CurrentTab(), c.selected);
    EXPECT_EQ(Bar()->currentIndex(), c.selected);
    EXPECT_EQ(LastTab(), c.selected) << "the start selection is a selection, even of tab 0";
    EXPECT_EQ(refreshSawTab, QList<int>{c.selected});
}

INSTANTIATE_TEST_SUITE_P(LastTab, StartTab,
                         ::testing::Values(StartCase{2, 2}, StartCase{0, 0}, StartCase{7, 0},
                                           StartCase{3, 0}, StartCase{-1, 0}));

TEST_F(TabStrip, SelectingStoresLastTabBeforeTheChangeAndRebuildsAfterIt) {
    Make({"A", "B", "C"});
    Start(0);
    Press(2);
    EXPECT_EQ(strip->CurrentTab(), 2);
    EXPECT_EQ(LastTab(), 2);
    EXPECT_EQ(changeSawTab, QList<int>{0}) << "LastTab is stored while the old tab is current";
    EXPECT_EQ(refreshSawTab, QList<int>{2}) << "the list is rebuilt for the new tab";

    strip->SelectTab(1);
    EXPECT_EQ(LastTab(), 1);
    EXPECT_EQ(changeSawTab, (QList<int>{0, 2}));
    EXPECT_EQ(refreshSawTab, (QList<int>{2, 1}));

    files.Settings().SetLastTab(9);
    clock.Advance(1000);
    Press(1);
    strip->SelectTab(1);
    EXPECT_EQ(LastTab(), 9) << "selecting the current tab again does nothing";
    EXPECT_EQ(refreshSawTab, (QList<int>{2, 1}));
}

// Assistive technology chooses a tab through the bar: the page tab's own
// press action, or the bar's current index as a selection interface sets
// it. Both take the same steps as a click: LastTab stored while the old tab
// is current, then the list rebuilt for the new one.
TEST_F(TabStrip, ChoosingATabTheWayAssistiveTechnologyDoesTakesTheSelectionSteps) {
    const std::pair<const char*, std::function<void(QTabBar*, int)>> ways[] = {
        {"the page tab's press action",
         [](QTabBar* bar, int tab) {
             QAccessibleInterface* pageTab = QAccessible::queryAccessibleInterface(bar)->child(tab);
             ASSERT_NE(pageTab, nullptr);
             ASSERT_EQ(pageTab->role(), QAccessible::PageTab);
             QAccessibleActionInterface* actions = pageTab->actionInterface();
             ASSERT_NE(actions, nullptr);
             ASSERT_TRUE(
                 actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
             actions->doAction(QAccessibleActionInterface::pressAction());
         }},
        {"the bar's current index",
         [](QTabBar* bar, int tab) {
             bar->setCurrentIndex(tab);
         }},
    };
    Make({"Home", "Work", "Shop"},
         Task("paint the fence", 0) + Task("file the report", 1) + Task("buy milk", 2));
    for (const auto& [way, choose] : ways) {
        SCOPED_TRACE(way);
        Start(0);
        choose(Bar(), 2);
        EXPECT_EQ(strip->CurrentTab(), 2);
        EXPECT_EQ(Bar()->currentIndex(), 2);
        EXPECT_EQ(LastTab(), 2);
        EXPECT_EQ(changeSawTab, QList<int>{0});
        EXPECT_EQ(refreshSawTab, QList<int>{2});
        EXPECT_EQ(Shown(), QStringList{"buy milk"});
        choose(Bar(), 2);
        EXPECT_EQ(refreshSawTab, QList<int>{2}) << "the current tab again changes nothing";
    }
}

TEST_F(TabStrip, OnlyALeftPressSelectsATab) {
    Make({"A", "B", "C"});
    Start(0);
    Press(1, Qt::RightButton);
    Press(1, Qt::MiddleButton);
    QWheelEvent wheel(QPointF(Bar()->tabRect(0).center()),
                      Bar()->mapToGlobal(QPointF(Bar()->tabRect(0).center())), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Bar(), &wheel);
    EXPECT_EQ(strip->CurrentTab(), 0);
    EXPECT_TRUE(refreshSawTab.isEmpty());
}

TEST_F(TabStrip, TheTabMenuActsOnTheCurrentTabNotTheOneRightClicked) {
    Make({"A", "B", "C"});
    QAction createTab(QStringLiteral("Create New &Tab"));
    QAction renameTab(QStringLiteral("Rename Tab..."));
    QAction deleteTab(QStringLiteral("Delete Tab"));
    TMainActions::Bind(&createTab, [this] { commands->CreateTab(); });
    TMainActions::Bind(&renameTab, [this] { strip->StartTabRename(); });
    TMainActions::Bind(&deleteTab, [this] { commands->DeleteCurrentTab(); });
    strip->SetMenuActions(&createTab, &renameTab, &deleteTab);
    Start(0);

    QStringList entries;
    for (const QAction* action : strip->TabsPopup()->actions())
        entries << action->text() + (action->isVisible() ? "" : " (hidden)");
    EXPECT_EQ(entries, (QStringList{"Create New &Tab", "Rename Tab...", "Delete Tab",
                                    "Tab Color (hidden)"}));

    const QPoint onB = Bar()->tabRect(1).center();
    QTest::mousePress(Bar(), Qt::RightButton, {}, onB);
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, onB, Bar()->mapToGlobal(onB));
    QApplication::sendEvent(Bar(), &menuRequest);
    QTest::mouseRelease(Bar(), Qt::RightButton, {}, onB);
    ASSERT_TRUE(strip->TabsPopup()->isVisible());
    EXPECT_EQ(strip->CurrentTab(), 0);

    deleteTab.trigger();
    strip->TabsPopup()->close();
    EXPECT_EQ(Titles(), (QStringList{"B", "C"}));
    EXPECT_EQ(Entries(), (QStringList{"  B  ", "  C  "}));
}

TEST_F(TabStrip, TheTabButtonOpensTheTabMenuBelowItself) {
    Make({"A"});
    QWidget* button = strip->ProjRollover();
    EXPECT_EQ(button->size(), QSize(21, 21));
    EXPECT_EQ(button->geometry().right(), strip->width() - 1) << "at the strip's right end";
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(strip->TabsPopup()->isVisible());
    EXPECT_EQ(strip->TabsPopup()->pos(), button->mapToGlobal(QPoint(0, button->height())));
    strip->TabsPopup()->close();
}

TEST_F(TabStrip, ANewTabIsSelectedAndRenamedInPlace) {
    Make({"General", "New Tab"}, Task("t", 0));
    Start(0);
    commands->CreateTab();

    EXPECT_EQ(Titles(), (QStringList{"General", "New Tab", "New Tab (2)"}));
    EXPECT_EQ(files.Tasks().ToDoData().Tabs().ATab(2).Color(), 1);
    EXPECT_EQ(strip->CurrentTab(), 2);
    EXPECT_EQ(LastTab(), 2);
    EXPECT_EQ(refreshSawTab, QList<int>{2}) << "the list shows the new, empty tab";
    ASSERT_TRUE(strip->IsRenaming());
    EXPECT_TRUE(Box()->hasFocus());
    EXPECT_EQ(Box()->text(), "New Tab (2)");
    EXPECT_EQ(Box()->selectedText(), "New Tab (2)") << "typing replaces the whole title";
    EXPECT_TRUE(ShownRect(2).contains(Box()->geometry().center()));

    QTest::keyClicks(Box(), QStringLiteral("Work"));
    EXPECT_EQ(Titles().last(), "Work") << "every keystroke reaches the tab";
    QTest::keyClick(Box(), Qt::Key_Return);
    EXPECT_FALSE(strip->IsRenaming());
    EXPECT_EQ(Box()->text(), "Work") << "Enter itself is not typed";
    EXPECT_EQ(Titles(), (QStringList{"General", "New Tab", "Work"}));
    EXPECT_EQ(Entries().last(), "  Work  ");
}

TEST_F(TabStrip, TheRenameBoxFollowsTheTabWidthAsTheTitleGrows) {
    Make({"A", "B"});
    Start(0);
    strip->StartTabRename();
    const int narrow = Box()->width();
    QTest::keyClicks(Box(), QStringLiteral("A much longer title"));
    EXPECT_GT(Box()->width(), narrow + 50);
    EXPECT_TRUE(ShownRect(0).contains(Box()->geometry().center()));
    EXPECT_LT(Box()->geometry().right(), Bar()->tabRect(1).left() + 4)
        << "the box stays on its own tab";
}

TEST_F(TabStrip, TypingStopsAtTwentyCharactersButBackspaceSelectionAndPasteStillWork) {
    Make({"A"});
    Start(0);
    strip->StartTabRename();
    QTest::keyClicks(Box(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(Titles().first(), "abcdefghijklmnopqrst");

    QTest::keyClick(Box(), Qt::Key_Backspace);
    EXPECT_EQ(Titles().first(), "abcdefghijklmnopqrs");
    QTest::keyClicks(Box(), QStringLiteral("XY"));
    EXPECT_EQ(Titles().first(), "abcdefghijklmnopqrsX");

    Box()->setSelection(0, 5);
    QTest::keyClicks(Box(), QStringLiteral("12"));
    EXPECT_EQ(Titles().first(), "12fghijklmnopqrsX") << "a selection is replaced even when full";

    Box()->end(false);
    QApplication::clipboard()->setText(QStringLiteral("-pasted-"));
    QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Titles().first(), "12fghijklmnopqrsX-pasted-") << "pasted text is not cut";
}

TEST_F(TabStrip, RenamingToNothingLeavesAnEmptyLookingTab) {
    Make({"Home", "Work"});
    Start(1);
    strip->StartTabRename();
    QTest::keyClick(Box(), Qt::Key_Delete);
    QTest::keyClick(Box(), Qt::Key_Enter);
    EXPECT_EQ(Titles(), (QStringList{"Home", ""}));
    EXPECT_EQ(Entries(), (QStringList{"  Home  ", "    "}));
    EXPECT_FALSE(strip->IsRenaming());
}

TEST_F(TabStrip, ARenameStartsFromTheTrimmedEntry) {
    Make({"  padded\t"});
    Start(0);
    strip->StartTabRename();
    EXPECT_EQ(Box()->text(), "padded");
    EXPECT_EQ(Titles(), QStringList{"padded"}) << "the trimmed text is applied at once";
}

TEST_F(TabStrip, ARenameEndsWithASelectionOrWhenTheBoxLosesTheFocus) {
    Make({"A", "B"});
    Start(0);
    strip->StartTabRename();
    strip->SelectTab(1);
    EXPECT_FALSE(strip->IsRenaming());

    strip->StartTabRename();
    auto* other = new QLineEdit(list);
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(strip->IsRenaming());

    strip->StartTabRename();
    QTest::mousePress(strip->ProjRollover(), Qt::LeftButton);
    EXPECT_FALSE(strip->IsRenaming()) << "a press on the tab button ends it too";
    QTest::mouseRelease(strip->ProjRollover(), Qt::LeftButton);
    strip->TabsPopup()->close();
}

struct PressPair {
    quint32 first;
    quint32 second;
    bool renames;
};

class DoubleClick : public TabStrip, public ::testing::WithParamInterface<PressPair> {};

// The first press selects B, the second one renames it when it comes
// within 250 milliseconds of the uptime counter, across its wrap too.
TEST_P(DoubleClick, RenamesTheTabWithin250Milliseconds) {
    const PressPair c = GetParam();
    Make({"A", "B"});
    Start(0);
    clock.SetTickCount(c.first);
    Press(1);
    clock.SetTickCount(c.second);
    Press(1);
    EXPECT_EQ(strip->IsRenaming(), c.renames);
    EXPECT_EQ(strip->CurrentTab(), 1);
    if (c.renames) {
        EXPECT_EQ(Box()->text(), "B");
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClick,
                         ::testing::Values(PressPair{1'000'000, 1'000'249, true},
                                           PressPair{1'000'000, 1'000'250, false},
                                           PressPair{1'000'000, 1'000'300, false},
                                           PressPair{0xFFFF'FFA0u, 0x0000'0050u, true}));

TEST_F(TabStrip, ARenamingPressIsNotRecorded) {
    Make({"A", "B"});
    Start(0);
    clock.SetTickCount(1'000'000);
    Press(0);
    clock.SetTickCount(1'000'100);
    Press(0);
    ASSERT_TRUE(strip->IsRenaming());
    strip->EndTabRename();
    clock.SetTickCount(1'000'300);
    Press(0);
    EXPECT_FALSE(strip->IsRenaming()) << "measured from the last recorded press, 300 ms ago";
}

TEST_F(TabStrip, DeletingATabWithoutTasksAsksNothing) {
    Make({"A", "B", "C"}, Task("a", 0) + Task("b", 1));
    Start(2);
    files.Settings().SetLastTab(2);
    commands->DeleteCurrentTab();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(Titles(), (QStringList{"A", "B"}));
    EXPECT_EQ(strip->CurrentTab(), 1) << "the last tab gone, the one before it is current";
    EXPECT_EQ(LastTab(), 2) << "no selection took place";
    EXPECT_EQ(Shown(), QStringList{"b"}) << "the list shows the tab that is current now";
}

TEST_F(TabStrip, DeletingATabWithTasksAsksOnceAndRemovesThemAll) {
    Make({"A", "B", "C"}, Task("a", 0) + Task("b1", 1) + Task("b2", 1, true, "Home") +
                              Task("c1", 2) + Task("b3", 1, false, "") + Task("c2", 2));
    Start(1);
    boxes.Queue(TMessageBoxes::Answer::Yes);
    commands->DeleteCurrentTab();

    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm");
    EXPECT_EQ(boxes.shown()[0].icon, TMessageBoxes::Icon::Question);
    EXPECT_EQ(boxes.shown()[0].buttons, TMessageBoxes::Buttons::YesNo);
    EXPECT_EQ(boxes.shown()[0].text,
              "You are about to delete a tab.\r\nAll tasks that are contained in this tab will be "
              "deleted.\r\nAre you sure you want to do that?");
    EXPECT_EQ(removed, (QStringList{"b1", "b2", "b3"}));
    EXPECT_EQ(Tasks(), (QStringList{"a:0", "c1:1", "c2:1"}));
    EXPECT_EQ(Titles(), (QStringList{"A", "C"}));
    EXPECT_EQ(Entries(), (QStringList{"  A  ", "  C  "}));
    EXPECT_EQ(strip->CurrentTab(), 1) << "C, which followed B";
    EXPECT_EQ(LastTab(), 1) << "unchanged: still B's old number";
    EXPECT_EQ(Shown(), (QStringList{"c1", "c2"})) << "rebuilt once the tasks were renumbered";
}

TEST_F(TabStrip, DecliningTheQuestionChangesNothing) {
    Make({"A", "B"}, Task("b", 1));
    Start(1);
    commands->DeleteCurrentTab(); // the scripted boxes answer No
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(Titles(), (QStringList{"A", "B"}));
    EXPECT_EQ(Tasks(), QStringList{"b:1"});
    EXPECT_EQ(strip->CurrentTab(), 1);
}

TEST_F(TabStrip, TheOnlyTabIsNeverDeleted) {
    Make({"General"}, Task("t", 0));
    Start(0);
    commands->DeleteCurrentTab();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Error");
    EXPECT_EQ(boxes.shown()[0].icon, TMessageBoxes::Icon::Error);
    EXPECT_EQ(boxes.shown()[0].text, "You can not delete the last remaining tab!");
    EXPECT_EQ(Titles(), QStringList{"General"});
    EXPECT_EQ(Tasks(), QStringList{"t:0"});
}

TEST_F(TabStrip, APressOnAScrollButtonEndsARenameAndStillScrolls) {
    Make({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"}, {}, 200);
    Start(0);
    strip->StartTabRename();
    QToolButton* right = ScrollButton("ScrollRightButton");
    ASSERT_TRUE(right && right->isVisible()) << "the strip is too narrow for its tabs";
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_FALSE(strip->IsRenaming());
    EXPECT_LT(Bar()->tabRect(0).left(), 0);
}

TEST_F(TabStrip, RenamingATabScrolledOutOfViewBringsItBack) {
    Make({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"}, {}, 200);
    Start(0);
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(ScrollButton("ScrollRightButton"), Qt::LeftButton);
    ASSERT_LT(Bar()->tabRect(0).right(), 0);
    strip->StartTabRename();
    EXPECT_GE(Bar()->tabRect(0).left(), 0);
    EXPECT_TRUE(ShownRect(0).contains(Box()->geometry().center()));

    strip->SelectTab(4);
    strip->StartTabRename();
    EXPECT_TRUE(ShownRect(4).contains(Box()->geometry().center()));
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(ScrollButton("ScrollLeftButton"), Qt::LeftButton);
    strip->StartTabRename();
    EXPECT_TRUE(ShownRect(4).contains(Box()->geometry().center()));
}

TEST_F(TabStrip, OnlyTheShownPartOfTheStripHasTabsUnderThePointer) {
    Make({"First tab", "Second tab", "Third tab", "Fourth tab", "Fifth tab"}, {}, 200);
    Start(0);
    const QToolButton* left = ScrollButton("ScrollLeftButton");
    ASSERT_TRUE(left->isVisible());
    const int hidden = Bar()->tabAt(QPoint(left->x() + 2, 5));
    ASSERT_GE(hidden, 0) << "a tab reaches under the scroll buttons";
    EXPECT_EQ(strip->TabUnderPointer(QPoint(left->x() + 2, 5)), -1);
    EXPECT_EQ(strip->TabUnderPointer(QPoint(left->x() - 2, 5)), hidden);
    EXPECT_EQ(strip->TabUnderPointer(QPoint(5, -1)), -1);
    EXPECT_EQ(strip->TabUnderPointer(QPoint(5, Bar()->height() + 1)), -1);
    EXPECT_EQ(strip->TabUnderPointer(QPoint(5, Bar()->height())), 0);
}
