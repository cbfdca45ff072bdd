/*
 * Checks that a TTaskFieldCache gives the same task list, or the same error text, as filtering and
 * sorting the document afresh. Two documents are loaded from one text: one is read directly, the
 * other through a cache that lives across several rebuilds. Changes are made to both documents
 * alike, so a difference in a later result can only come from the cache or from what reading did
 * to its document. An error counts as a result too, because the random files hold fields that
 * cannot be read as numbers.
 */
#include "data/TaskFieldCache.h"

#include "data/TaskOperations.h"
#include "data/TaskSort.h"
#include "util/Error.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The list as the plain reads give it, or the error they raise.
struct TOutcome {
    std::vector<TXMLToDoType> tasks;
    QString error;
    friend bool operator==(const TOutcome&, const TOutcome&) = default;
};

// Runs the build and turns a thrown TError into its message, so that failing and succeeding reads
// can be compared in the same way. Exactly one path fills the result: on success the error stays
// empty, on a TError the list stays empty. An exception of another type passes through and fails
// the test.
template <class Build> TOutcome Outcome(Build build) {
    try {
        return {build(), {}};
    } catch (const TError& error) {
        return {{}, error.message()};
    }
}

// The reference result: filters by tab and category filter, then sorts that list in place, with
// nothing kept from an earlier call. Both steps run inside Outcome, so an error from either one
// ends up in the result, and a list that was only filtered is dropped.
TOutcome Direct(TToDoDocument& document, int tab, const QString& filter, int key, bool descending) {
    return Outcome([&] {
        std::vector<TXMLToDoType> visible =
            FilterVisibleTasks(document.ToDoData().TaskData(), tab, filter);
        SortVisibleTasks(visible, key, descending);
        return visible;
    });
}

// A random task file with heavy ties and now and then a field that is
// missing, empty or not a number.
std::string RandomTaskFile(QRandomGenerator& random, int taskCount) {
    // Of 40 equally likely rolls, one leaves the element out, one writes it empty, one writes "x"
    // and the other 37 write the value. For Subject and Category "x" is just another text; for the
    // number fields it is content that is not a number. The value goes in without escaping, so it
    // must hold no markup characters.
    const auto field = [&](const char* name, const QString& value) -> std::string {
        const int roll = int(random.bounded(40));
        if (roll == 0)
            return "";  // missing
        if (roll == 1)
            return std::string("<") + name + "/>";
        if (roll == 2)
            return std::string("<") + name + ">x</" + name + ">";
        return std::string("<") + name + ">" + value.toStdString() + "</" + name + ">";
    };
    const char* subjects[] = {"apple", "Apple", "zebra", "Zebra", "b", "", "\xC3\xA4pfel"};
    const char* categories[] = {"Work", "work", "Home", ""};
    std::string xml = "<ToDoData><TaskData>";
    // Values come from very small sets, such as three due days from 46000 to 46002, so lists of up
    // to 29 tasks hold many equal keys and the order among ties gets tested as well.
    for (int i = 0; i < taskCount; ++i) {
        xml += "<ToDo>";
        xml += field("Subject", QString::fromUtf8(subjects[random.bounded(7)]));
        xml += field("Tab", QString::number(random.bounded(2)));
        xml += field("Category", QString::fromUtf8(categories[random.bounded(4)]));
        xml += field("Priority", QString::number(random.bounded(3)));
        xml += field("UseDueDate", QString::number(random.bounded(2)));
        xml += field("DueDate", QString::number(46000 + random.bounded(3)));
        xml += "</ToDo>";
    }
    return xml + "</TaskData></ToDoData>";
}

} // namespace

// The cache must give the very list, or the very error, of the plain
// reads, also after the document changed between two rebuilds.
TEST(TaskFieldCache, GivesWhatThePlainReadsGive) {
    // The fixed seed makes every run produce the same files, choices and changes, so the round and
    // step in a failure message are enough to find the case again.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 300; ++round) {
        const std::string text = RandomTaskFile(random, int(random.bounded(30)));
        TToDoDocument direct;
        TToDoDocument cached;
        direct.LoadFromText(text);
        cached.LoadFromText(text);
        // One cache serves all six steps of a round. Creating it inside the step loop would leave
        // nothing to go stale, and the changes between rebuilds would no longer test anything.
        TTaskFieldCache fields(cached);
        for (int step = 0; step < 6; ++step) {
            const int tab = int(random.bounded(2));
            const QString filter = random.bounded(2) ? QStringLiteral("All") : QStringLiteral("Work");
            const int key = int(random.bounded(4));
            const bool descending = random.bounded(2);
            const TOutcome expected = Direct(direct, tab, filter, key, descending);
            const TOutcome got = Outcome([&] { return fields.VisibleTasks(tab, filter, key, descending); });
            // The errors are compared first. When both sides failed alike, both lists are empty
            // and the row loop has nothing to do.
            ASSERT_EQ(got.error, expected.error) << "round " << round << " step " << step;
            ASSERT_EQ(got.tasks.size(), expected.tasks.size()) << "round " << round;
            // The two documents have separate element trees, so their elements cannot be compared
            // directly. Both were parsed from the same text, which makes the offset of an element
            // in that text a common name for it. This also tells apart tasks whose fields are all
            // equal.
            for (size_t i = 0; i < got.tasks.size(); ++i)
                ASSERT_EQ(got.tasks[i].Element().offset_debug(), expected.tasks[i].Element().offset_debug())
                    << "round " << round << " step " << step << " row " << i;
            // Comparing the whole saved text shows whether reading through the cache left other
            // traces in its document than the plain reads did.
            ASSERT_EQ(cached.SaveToText(), direct.SaveToText()) << "the same elements were created";
            // A change between two rebuilds, made to both documents alike.
            const TXMLTaskDataType tasks = direct.ToDoData().TaskData();
            const TXMLTaskDataType mirror = cached.ToDoData().TaskData();
            // The count is tested first, so that no index is drawn from an empty list. With tasks
            // present, half of the steps move a task, a quarter add one and a quarter change
            // nothing, which also tests a rebuild of an untouched document.
            if (tasks.Count() > 0 && random.bounded(2)) {
                // Index and tab are drawn once and used for both documents; drawing them
                // separately would make the documents drift apart.
                const int which = int(random.bounded(quint32(tasks.Count())));
                const int newTab = int(random.bounded(2));
                tasks.ToDo(which).SetTab(newTab);
                mirror.ToDo(which).SetTab(newTab);
            } else if (random.bounded(2)) {
                // The loop copies the two handles, not the lists behind them, so each Add goes
                // into the document the handle came from.
                for (const TXMLTaskDataType& list : {tasks, mirror}) {
                    const TXMLToDoType added = list.Add();
                    added.SetTab(0);
                    added.SetSubject("added");
                    added.SetPriority(1);
                    added.SetCategory("Work");
                    added.SetUseDueDate(false);
                }
            }
        }
    }
}

// Key 7 is outside the known sort keys. Tab 1 has no task, so the call gives an empty list without
// an error; tab 0 has one task, and that is already enough to raise it.
TEST(TaskFieldCache, AnUnknownSortKeyFailsOnlyWhenThereIsSomethingToSort) {
    TToDoDocument document;
    document.LoadFromText("<ToDoData><TaskData><ToDo><Tab>0</Tab><Subject>a</Subject></ToDo></TaskData></ToDoData>");
    TTaskFieldCache fields(document);
    EXPECT_TRUE(fields.VisibleTasks(1, "All", 7, false).empty());
    try {
        fields.VisibleTasks(0, "All", 7, false);
        FAIL() << "accepted";
    } catch (const TError& error) {
        EXPECT_EQ(error.message(), "Oops. This must not happen!");
    }
}

// The list is kept for the next rebuild with the same choices; any change
// of the document in between must show in that rebuild.
TEST(TaskFieldCache, TheSameChoicesAfterAChangeShowTheChange) {
    struct Case {
        const char* name;
        // Takes the task list as a parameter, so the same change can be applied to the direct and
        // to the cached document.
        std::function<void(const TXMLTaskDataType&)> change;
    };
    const Case cases[] = {
        {"a subject changed",
         [](const TXMLTaskDataType& tasks) {
             // Changes the order as well as a text: b, c, d becomes c, d, zz.
             tasks.ToDo(0).SetSubject("zz");
         }},
        {"a task moved to the other tab",
         [](const TXMLTaskDataType& tasks) {
             tasks.ToDo(1).SetTab(1);
         }},
        {"a task moved in from the other tab",
         [](const TXMLTaskDataType& tasks) {
             // Index 3 is "e", the one task on tab 1. It was not in the first list, so watching
             // only the listed tasks would miss this change.
             tasks.ToDo(3).SetTab(0);
         }},
        {"a task added",
         [](const TXMLTaskDataType& tasks) {
             const TXMLToDoType added = tasks.Add();
             added.SetTab(0);
             added.SetSubject("a");
         }},
        {"a task removed",
         [](const TXMLTaskDataType& tasks) {
             tasks.Delete(2);
         }},
    };
    const char* const text = "<ToDoData><TaskData>"
                             "<ToDo><Tab>0</Tab><Subject>b</Subject></ToDo>"
                             "<ToDo><Tab>0</Tab><Subject>c</Subject></ToDo>"
                             "<ToDo><Tab>0</Tab><Subject>d</Subject></ToDo>"
                             "<ToDo><Tab>1</Tab><Subject>e</Subject></ToDo>"
                             "</TaskData></ToDoData>";
    for (const Case& c : cases) {
        TToDoDocument direct;
        TToDoDocument cached;
        direct.LoadFromText(text);
        cached.LoadFromText(text);
        TTaskFieldCache fields(cached);
        // The result is ignored on purpose. This call fills the cache before the change; without
        // it the later call would be a first build.
        fields.VisibleTasks(0, "All", TaskSortKey::Subject, false);
        c.change(direct.ToDoData().TaskData());
        c.change(cached.ToDoData().TaskData());
        const TOutcome expected = Direct(direct, 0, "All", TaskSortKey::Subject, false);
        const std::vector<TXMLToDoType> got =
            fields.VisibleTasks(0, "All", TaskSortKey::Subject, false);
        ASSERT_EQ(got.size(), expected.tasks.size()) << c.name;
        // All subjects within a case differ, so comparing them row by row settles both which tasks
        // are listed and their order.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].Subject(), expected.tasks[i].Subject()) << c.name << ", row " << i;
    }
}
