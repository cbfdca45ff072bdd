/*
 * Drives a list widget that pairs each task tab with one calendar, picked in a combo box per tab.
 * The fixture fills three tabs and shows the widget; a test then hands over the server's calendars
 * with SetCalendars, picks entries by keyboard and reads the result back from the combo texts,
 * from Tabs() and from the signals. A pick can be refused, or can ask for a new calendar, which
 * the test answers with NewCalendarMade or NewCalendarNotMade.
 */
#include "ui/dialogs/SyncTabList.h"

#include "support/ComboKeys.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// The "Sync" page's list of tabs on its own, chosen in with the keyboard
// as a user would.

namespace {

const QString kWork = QStringLiteral("https://dav.example.com/ann/work/");
const QString kGarden = QStringLiteral("https://dav.example.com/ann/garden/");
const QString kHome = QStringLiteral("https://dav.example.com/ann/home/");
const QString kUuid =
    QStringLiteral("https://dav.example.com/ann/3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b/");

TDavCalendarInfo Calendar(const QString& address, const QString& name) {
    return {QUrl(address), name, {}, false, {}, {}};
}

class SyncTabList : public ::testing::Test {
protected:
    void SetUp() override {
        // Tab 0 starts with a calendar and a name kept for it, tab 1 with a title alone, and tab 2
        // with a null title, which a refusal message later shows as "Untitled tab".
        list.SetTabs({{QStringLiteral("Work"), kWork, QStringLiteral("Old name")},
                      {QStringLiteral("Home")},
                      {QString()}});
        list.resize(300, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    QComboBox* Choice(int tab) const {
        return list.findChild<QComboBox*>(QStringLiteral("TabCalendarCombo%1").arg(tab));
    }
    QStringList ChoiceTexts(int tab) const {
        QStringList texts;
        for (int i = 0; i < Choice(tab)->count(); ++i)
            texts << Choice(tab)->itemText(i);
        return texts;
    }
    void Choose(int tab, const QString& text) {
        // A missing text ends this helper but not the test that called it, since ASSERT returns
        // from the function it stands in.
        ASSERT_TRUE(ChoiceTexts(tab).contains(text)) << text.toStdString();
        ChooseWithArrowKeys(Choice(tab), text);
    }

    TSyncTabList list;
};

TEST_F(SyncTabList, ListsTheCalendarsByNameWithTheServersNamesAndANewOne) {
    EXPECT_EQ(ChoiceTexts(0), (QStringList{TSyncTabList::kNotSynced, "Old name"}))
        << "the kept name before the server is asked";
    // The calendars come unsorted, and the one without a name is sorted by the name made from its
    // address, so it lands between Apples and Work.
    list.SetCalendars({Calendar(kWork, "Work"), Calendar(kUuid, ""), Calendar(kGarden, "Apples")},
                      true);
    const QStringList listed{TSyncTabList::kNotSynced, "Apples", "Calendar on dav.example.com",
                             "Work", TSyncTabList::kNewCalendar};
    for (int tab : {0, 1, 2})
        EXPECT_EQ(ChoiceTexts(tab), listed);
    EXPECT_EQ(Choice(0)->currentText(), "Work");
    EXPECT_EQ(list.Tabs()[0].calendarName, "Work") << "the server's name replaces the kept one";

    list.SetCalendars({}, false);
    EXPECT_EQ(ChoiceTexts(1), QStringList{TSyncTabList::kNotSynced}) << "no new one offered";
    EXPECT_EQ(ChoiceTexts(0), (QStringList{TSyncTabList::kNotSynced, "Work"}))
        << "the tab's own calendar stays until another is chosen";
}

TEST_F(SyncTabList, ACalendarSyncsWithOneTabOnly) {
    list.SetCalendars({Calendar(kWork, "Work"), Calendar(kGarden, "Zoo")}, true);
    QSignalSpy refused(&list, &TSyncTabList::choiceRefused);
    Choose(2, "Work");
    EXPECT_EQ(Choice(2)->currentText(), TSyncTabList::kNotSynced) << "back to its own choice";
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.last().first().toString(),
              "The calendar \"Work\" is already synced with the tab \"Work\". A calendar syncs "
              "with one tab; choose another, or a new one.");
    EXPECT_EQ(list.Tabs()[2].calendar, "");

    // Tab 0 lets go of Work first; tab 2 can then take it, and tab 0 is refused when it wants it
    // back.
    Choose(0, TSyncTabList::kNotSynced);
    Choose(2, "Work");
    EXPECT_EQ(list.Tabs()[2].calendar, kWork) << "free again";
    Choose(0, "Work");
    EXPECT_TRUE(refused.last().first().toString().contains("with the tab \"Untitled tab\""))
        << refused.last().first().toString().toStdString();
}

TEST_F(SyncTabList, ANewCalendarGoesToTheTabThatChoseIt) {
    list.SetCalendars({Calendar(kGarden, "Garden")}, true);
    QSignalSpy wanted(&list, &TSyncTabList::newCalendarChosen);
    Choose(1, TSyncTabList::kNewCalendar); // by way of "Garden"
    ASSERT_EQ(wanted.size(), 1);
    EXPECT_EQ(wanted.first().first().toString(), "Home");
    // The arrow keys passed Garden, which became tab 1's calendar on the way, so a creation that
    // fails falls back to Garden and not to "not synced".
    list.NewCalendarNotMade();
    EXPECT_EQ(Choice(1)->currentText(), "Garden") << "its calendar as before";
    EXPECT_EQ(list.Tabs()[1].calendar, kGarden);

    Choose(1, TSyncTabList::kNewCalendar);
    list.NewCalendarMade(Calendar(kHome, "Home"));
    EXPECT_EQ(Choice(1)->currentText(), "Home");
    EXPECT_EQ(list.Tabs()[1].calendar, kHome);
    EXPECT_EQ(list.Tabs()[1].calendarName, "Home");
    EXPECT_TRUE(ChoiceTexts(2).contains("Home")) << "the other tabs list it";
    EXPECT_EQ(list.Tabs()[0].calendar, kWork) << "the others keep theirs";
}

TEST(SyncTabListNames, NameACalendarReadablyWhileItsNameIsUnknown) {
    // The last part of the path is percent-decoded and used when readable. A UUID or a run of 20
    // hex digits gives the host instead, while the six of cafe12 pass as a name; an address with
    // no path is shown whole.
    const std::pair<const char*, const char*> cases[] = {
        {"https://dav.example.com/u/house%20work/", "house work"},
        {"https://dav.example.com/u/3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b/",
         "Calendar on dav.example.com"},
        {"https://dav.example.com/u/0123456789abcdef0123/", "Calendar on dav.example.com"},
        {"https://dav.example.com/u/cafe12/", "cafe12"},
        {"https://dav.example.com/", "https://dav.example.com/"},
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(TSyncTabList::NameFromAddress(address), name) << address;
    EXPECT_EQ(TSyncTabList::ListName("Work & calls"), "Calendar of the tab Work & calls");
}

} // namespace
