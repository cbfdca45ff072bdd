#include "data/TabOperations.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct UniqueTitleCase {
    const char* why;
    QStringList entries;
    QString expected;
};

class UniqueTitle : public ::testing::TestWithParam<UniqueTitleCase> {};

// Tabs A, B and C, with tasks on each and two tasks whose tab is gone.
constexpr std::string_view kThreeTabs = "<ToDoData><Tabs>"
                                        "<ATab><Title>A</Title><Color>1</Color></ATab>"
                                        "<ATab><Title>B</Title><Color>1</Color></ATab>"
                                        "<ATab><Title>C</Title><Color>1</Color></ATab>"
                                        "</Tabs><TaskData>"
                                        "<ToDo><Subject>a1</Subject><Tab>0</Tab></ToDo>"
                                        "<ToDo><Subject>b1</Subject><Tab>1</Tab></ToDo>"
                                        "<ToDo><Subject>b2</Subject><Tab>1</Tab>"
                                        "<Completed>1</Completed><Category>Home</Category></ToDo>"
                                        "<ToDo><Subject>c1</Subject><Tab>2</Tab></ToDo>"
                                        "<ToDo><Subject>b3</Subject><Tab>1</Tab></ToDo>"
                                        "<ToDo><Subject>lost</Subject><Tab>7</Tab></ToDo>"
                                        "<ToDo><Subject>before</Subject><Tab>-1</Tab></ToDo>"
                                        "</TaskData></ToDoData>";

class TabDocument : public ::testing::Test {
protected:
    TabDocument() { document.LoadFromText(kThreeTabs); }

    TXMLToDoDataType Data() { return document.ToDoData(); }
    // Each task as subject:tab, in document order.
    QStringList Tasks() {
        QStringList tasks;
        const TXMLTaskDataType all = Data().TaskData();
        for (int i = 0; i < all.Count(); ++i)
            tasks << all.ToDo(i).Subject() + QLatin1Char(':') + QString::number(all.ToDo(i).Tab());
        return tasks;
    }
    QStringList Titles() {
        QStringList titles;
        for (int i = 0; i < Data().Tabs().Count(); ++i)
            titles << Data().Tabs().ATab(i).Title();
        return titles;
    }

    TToDoDocument document;
};

} // namespace

TEST_P(UniqueTitle, IsTheFirstFreeNumberedTitle) {
    const UniqueTitleCase& c = GetParam();
    EXPECT_EQ(TabOperations::UniqueTabTitle(QStringLiteral("New Tab"), c.entries), c.expected)
        << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueTitle,
    ::testing::Values(
        UniqueTitleCase{"no tabs", {}, "New Tab"},
        UniqueTitleCase{"taken", {"  General  ", "  New Tab  "}, "New Tab (2)"},
        UniqueTitleCase{"gap of a deleted tab", {"  General  ", "  New Tab (2)  "}, "New Tab"},
        UniqueTitleCase{"middle gap", {"  New Tab  ", "  New Tab (3)  "}, "New Tab (2)"},
        UniqueTitleCase{"letter case", {"  new tab  "}, "New Tab (2)"},
        UniqueTitleCase{"letter case, numbered", {"  New Tab  ", "  NEW TAB (2)  "}, "New Tab (3)"},
        UniqueTitleCase{"entries are compared padded", {"New Tab", "  New Tab "}, "New Tab"},
        UniqueTitleCase{"renamed with blanks", {"   New Tab   "}, "New Tab"}));

TEST(UniqueTitleOutsideAscii, IgnoresLetterCaseBeyondAscii) {
    EXPECT_EQ(TabOperations::UniqueTabTitle(QStringLiteral("Übersicht"), {"  übersicht  "}),
              QStringLiteral("Übersicht (2)"));
}

TEST(TabEntry, IsPaddedWithTwoBlanksAndTrimmedOfBlanksAndControls) {
    EXPECT_EQ(TabOperations::PadTabTitle(QStringLiteral("General")), "  General  ");
    EXPECT_EQ(TabOperations::PadTabTitle(QString()), "    ");
    EXPECT_EQ(TabOperations::TrimTabEntry(QStringLiteral("  General  ")), "General");
    EXPECT_EQ(TabOperations::TrimTabEntry(QStringLiteral("\t a  b \x01\n")), "a  b");
    EXPECT_EQ(TabOperations::TrimTabEntry(QStringLiteral("    ")), QString());
    EXPECT_EQ(TabOperations::TrimTabEntry(QStringLiteral("\u00A0x\u00A0")), "\u00A0x\u00A0")
        << "only blanks and control characters go";
}

// The sync's record of a calendar belongs to the link the tab got with it.
TEST_F(TabDocument, EachCalendarGivenToATabComesWithANewLink) {
    const TXMLATabType tab = Data().Tabs().ATab(0);
    EXPECT_FALSE(TabOperations::SyncTabWith(tab, QString())) << "no calendar, none given";
    EXPECT_FALSE(tab.Element().child("Calendar")) << "and nothing added to the tab";

    ASSERT_TRUE(TabOperations::SyncTabWith(tab, QStringLiteral("https://dav/x/")));
    const QString first = tab.CalendarLink();
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(TabOperations::SyncTabWith(tab, QStringLiteral("https://dav/x/")));
    EXPECT_EQ(tab.CalendarLink(), first) << "the same calendar keeps its link";

    ASSERT_TRUE(TabOperations::SyncTabWith(tab, QString()));
    EXPECT_EQ(tab.Calendar(), QString());
    EXPECT_EQ(tab.CalendarLink(), QString());
    ASSERT_TRUE(TabOperations::SyncTabWith(tab, QStringLiteral("https://dav/x/")));
    EXPECT_NE(tab.CalendarLink(), first) << "given back, it is a new link";
}

TEST_F(TabDocument, ANewTabGoesLastWithItsTitleAndColourOne) {
    const TXMLATabType tab = TabOperations::AddTab(Data(), QStringLiteral("New Tab"));
    EXPECT_EQ(Titles(), (QStringList{"A", "B", "C", "New Tab"}));
    EXPECT_EQ(tab.Color(), 1);
    EXPECT_EQ(Data().Tabs().ATab(3), tab);
}

TEST_F(TabDocument, CountsTheTasksOfATabWhateverTheirCategoryOrState) {
    EXPECT_EQ(TabOperations::CountTasksOnTab(Data().TaskData(), 1), 3);
    EXPECT_EQ(TabOperations::CountTasksOnTab(Data().TaskData(), 2), 1);
    EXPECT_EQ(TabOperations::CountTasksOnTab(Data().TaskData(), 3), 0);
}

TEST_F(TabDocument, RemovingATabRemovesItsTasksAndRenumbersTheLaterOnes) {
    QStringList removed;
    const TXMLTaskDataType tasks = Data().TaskData();
    TabOperations::RemoveTabWithTasks(Data(), 1, [&](TXMLToDoType task) {
        removed << task.Subject();
        tasks.Remove(task);
    });
    EXPECT_EQ(Titles(), (QStringList{"A", "C"}));
    EXPECT_EQ(removed, (QStringList{"b1", "b2", "b3"})) << "neighbours are not skipped";
    EXPECT_EQ(Tasks(), (QStringList{"a1:0", "c1:1", "lost:6", "before:-1"}));
}

TEST_F(TabDocument, RemovingTheLastTabLeavesTheOthersAlone) {
    const TXMLTaskDataType tasks = Data().TaskData();
    TabOperations::RemoveTabWithTasks(Data(), 2, [&](TXMLToDoType task) { tasks.Remove(task); });
    EXPECT_EQ(Titles(), (QStringList{"A", "B"}));
    EXPECT_EQ(Tasks(), (QStringList{"a1:0", "b1:1", "b2:1", "b3:1", "lost:6", "before:-1"}));
}

TEST_F(TabDocument, ARemovalHookThatKeepsTheTaskDoesNotHang) {
    int calls = 0;
    TabOperations::RemoveTabWithTasks(Data(), 1, [&](TXMLToDoType) { ++calls; });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Tasks(), (QStringList{"a1:0", "b1:1", "b2:1", "c1:1", "b3:1", "lost:6", "before:-1"}))
        << "the kept tasks share the number of the tab that followed";
}
