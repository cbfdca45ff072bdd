/*
 * Checks the order of equal keys as strictly as that of different ones, by comparing positions
 * with those a plain run of the exchange procedure leaves. The first group works on whole numbers
 * and compares each way of ranking keys and turning groups of ties. The second group writes tasks
 * to XML, loads them and sorts them through SortVisibleTasks, while the expected keys are
 * extracted separately in this code. Hand-written examples then fix the meaning of each sort key,
 * and the last tests cover unknown sort keys and unreadable fields.
 */
#include "data/TaskSort.h"

#include "data/ToDoU.h"
#include "util/Error.h"

#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <sstream>
#include <string>

// The sort must give exactly the order of the exchange procedure, ties
// included. These tests run the procedure itself as the reference.

namespace {

// The generator's sequence is fixed by the C++ standard, and the tests reduce it with % instead of
// the library's distributions, whose results may differ between implementations. A seed therefore
// gives the same lists everywhere.
constexpr std::uint32_t kSeed = 20051025;

// The exchange procedure as written, over keys compared with operator>.
// Gives the original positions in their final order.
template <class Key> std::vector<int> ExchangeOrder(const std::vector<Key>& keys, bool descending) {
    std::vector<int> x(keys.size());
    std::iota(x.begin(), x.end(), 0);
    const size_t m = x.size();
    // Both loops run over the full range. Starting the inner loop at i + 1 would still sort, but
    // it would leave ties in another order, and the order of ties is what this reference is for.
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < m; ++j) {
            // x[i] is read again on each pass because a swap in this same inner loop may have
            // changed it. Only positions move; the keys stay in place.
            const bool greater = keys[size_t(x[j])] > keys[size_t(x[i])];
            // Equal keys give greater == false. Ascending, they are not swapped; descending, they
            // are swapped each time they meet, which is why three equal entries a, b, c end as c,
            // a, b.
            if (greater != descending)
                std::swap(x[i], x[j]);
        }
    return x;
}

template <class Key> std::string Describe(const std::vector<Key>& keys) {
    std::ostringstream text;
    for (const Key& key : keys)
        text << key << ' ';
    return text.str();
}

// The ranks of whole numbers come by counting or by their distinct values
// when compared with std::greater, and by sorting positions otherwise.
std::vector<int> FastOrder(const std::vector<int>& keys, bool descending, bool wholeNumbers) {
    if (wholeNumbers)
        return TaskSort::SortOrder(keys, descending, std::greater<int>());
    // Compares just as std::greater does but has a type of its own, and that type is what keeps
    // the whole-number ranking from being chosen.
    return TaskSort::SortOrder(keys, descending, [](int a, int b) { return a > b; });
}

// Compares the fast order with the procedure's for one key list, by every
// way of ranking and of turning the groups.
::testing::AssertionResult SameOrder(const std::vector<int>& keys, bool descending) {
    using TaskSort::TGroupTurning;
    const std::vector<int> expected = ExchangeOrder(keys, descending);
    // The ways are tried in turn, and each runs only if the one before gave the expected order.
    // After a mismatch `actual` and `way` thus stay as they were and describe the first way that
    // failed.
    std::vector<int> actual = FastOrder(keys, descending, false);
    const char* way = "ranked by sorting";
    if (actual == expected) {
        actual = FastOrder(keys, descending, true);
        way = "ranked as whole numbers";
    }
    // Computed once and passed to both ways of turning, so a difference between those two comes
    // from the turning and not from the ranking.
    const std::vector<int> ranks = TaskSort::DenseRanks(keys, std::greater<int>());
    if (actual == expected) {
        actual = TaskSort::OrderOfRanks(ranks, descending, TGroupTurning::ByMoving);
        way = "groups turned by moving";
    }
    if (actual == expected) {
        actual = TaskSort::OrderOfRanks(ranks, descending, TGroupTurning::ByPlaces);
        way = "groups turned by places";
    }
    if (actual == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << (descending ? "descending" : "ascending") << ", " << keys.size() << " keys, "
            << way;
    // Longer lists are reported by size and way only; printing thousands of keys would bury the
    // message.
    if (keys.size() <= 80)
        failure << ": " << Describe(keys) << "\n  expected " << Describe(expected)
                << "\n  got      " << Describe(actual);
    return failure;
}

// `alphabet` is the number of different values and must be at least 1, as it is the divisor. With
// 3 the keys are -50, -13 and 24; with 100000, the largest used here, they stay below 3.7 million
// and fit an int.
std::vector<int> RandomKeys(std::mt19937& random, int count, int alphabet) {
    std::vector<int> keys(size_t(count), 0);
    // Spread out and partly negative, so the values are not ranks already.
    for (int& key : keys)
        key = int(random() % unsigned(alphabet)) * 37 - 50;
    return keys;
}

} // namespace

TEST(SortOrder, EveryOrderingOfUpToSixEntriesEndsAsTheExchangeProcedureLeavesIt) {
    for (int count = 0; count <= 6; ++count) {
        // Every sequence over `count` values covers every pattern of ties.
        std::vector<int> keys(size_t(count), 0);
        for (;;) {
            // ASSERT stops at the first failing list. As the loop starts with the shortest lists,
            // that one has the fewest entries that show the fault.
            for (bool descending : {false, true})
                ASSERT_TRUE(SameOrder(keys, descending));
            // Counts up like an odometer with the lowest digit first: a digit that reaches `count`
            // goes back to 0 and carries into the next. For two entries this gives 00, 10, 01, 11.
            // When all digits have wrapped the loop ends, so six entries make 6^6 = 46656 lists.
            // With no entries the empty list is tested once, and then 0 == 0 ends the loop.
            int digit = 0;
            while (digit < count && ++keys[size_t(digit)] == count)
                keys[size_t(digit++)] = 0;
            if (digit == count)
                break;
        }
    }
}

TEST(SortOrder, RandomListsWithHeavyTiesEndAsTheExchangeProcedureLeavesThem) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    std::mt19937 random(kSeed);
    for (int round = 0; round < 6000; ++round) {
        // Sizes go from 0 to 60 and there are at most 8 different values, so a list of 60 keys has
        // some value at least 8 times.
        const int count = int(random() % 61);
        const int alphabet = 1 + int(random() % 8);
        const std::vector<int> keys = RandomKeys(random, count, alphabet);
        for (bool descending : {false, true})
            ASSERT_TRUE(SameOrder(keys, descending)) << "round " << round;
    }
}

TEST(SortOrder, LongListsEndAsTheExchangeProcedureLeavesThem) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    std::mt19937 random(kSeed);
    // The widest alphabet spreads the keys too far to be counted.
    for (int alphabet : {1, 2, 3, 40, 700, 5000, 100000}) {
        const int count = 1900 + int(random() % 200);
        const std::vector<int> keys = RandomKeys(random, count, alphabet);
        for (bool descending : {false, true})
            EXPECT_TRUE(SameOrder(keys, descending)) << "alphabet " << alphabet;
    }
}

namespace {

// The numbers are kept as text so that a test can also write something that is no number, such as
// "high" or an empty field. These texts and the label go into the XML unescaped, so they must hold
// no markup characters.
struct TTaskFields {
    std::u16string subject;
    std::u16string category;
    std::string priority = "1";
    bool useDueDate = false;
    std::string dueDate = "45000";
    std::string label; // kept in the notes, to name the task in expectations
};

// Escapes byte by byte in UTF-8. This cannot damage a character of several bytes, since all of its
// bytes are 0x80 or above and none equals one of the three markup characters. Quotes need no
// escaping because the result is used as element content, not in attributes.
std::string XmlText(const std::u16string& text) {
    std::string escaped;
    for (char c : QString::fromStdU16String(text).toStdString()) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Puts every task on tab 0 and leaves it open, in the order of the vector, so that index i in the
// vector is also index i in the document.
std::string TaskFileText(const std::vector<TTaskFields>& tasks) {
    std::string text = "<ToDoData><TaskData>";
    for (const TTaskFields& task : tasks)
        text += "<ToDo><Tab>0</Tab><Completed>0</Completed><Subject>" + XmlText(task.subject) +
                "</Subject><UseDueDate>" + (task.useDueDate ? "1" : "0") +
                "</UseDueDate><DueDate>" + task.dueDate + "</DueDate><Priority>" + task.priority +
                "</Priority><Category>" + XmlText(task.category) + "</Category><Description>" +
                task.label + "</Description></ToDo>";
    return text + "</TaskData><Categories/><Tabs/></ToDoData>";
}

// The returned tasks refer to elements of the document, which must therefore outlive them. Their
// order is the document order that the position lists are counted in.
std::vector<TXMLToDoType> TasksOf(TToDoDocument& document) {
    std::vector<TXMLToDoType> tasks;
    const TXMLTaskDataType taskData = document.ToDoData().TaskData();
    for (int i = 0; i < taskData.Count(); ++i)
        tasks.push_back(taskData.ToDo(i));
    return tasks;
}

// The keys as the procedure compares them, read here without the code
// under test: texts as UTF-16 code units, numbers as they are.
std::vector<std::u16string> TextKeys(const std::vector<TXMLToDoType>& tasks, int sortKey) {
    std::vector<std::u16string> keys;
    for (const TXMLToDoType& task : tasks) {
        if (sortKey == TaskSortKey::Category) {
            keys.push_back(task.Category().toStdU16String());
            continue;
        }
        // Only A to Z are folded, so "Ä" and "ä" stay different and both come after "z". The
        // category above is taken unchanged. Comparing u16strings goes by code units, which is the
        // order wanted here.
        std::u16string subject = task.Subject().toStdU16String();
        for (char16_t& c : subject)
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
        keys.push_back(subject);
    }
    return keys;
}

// A task without a due date gets the key -1 and its DueDate is not read. It therefore comes before
// day 0 but after a due date of -3, if that one is in use.
std::vector<int> NumberKeys(const std::vector<TXMLToDoType>& tasks, int sortKey) {
    std::vector<int> keys;
    for (const TXMLToDoType& task : tasks)
        keys.push_back(sortKey == TaskSortKey::Priority ? task.Priority()
                       : task.UseDueDate()              ? task.DueDate()
                                                        : -1);
    return keys;
}

std::vector<int> ExpectedTaskOrder(const std::vector<TXMLToDoType>& tasks, int sortKey,
                                   bool descending) {
    if (sortKey == TaskSortKey::Subject || sortKey == TaskSortKey::Category)
        return ExchangeOrder(TextKeys(tasks, sortKey), descending);
    return ExchangeOrder(NumberKeys(tasks, sortKey), descending);
}

// The sorted list, as the original positions of its tasks.
std::vector<int> SortedPositions(const std::vector<TXMLToDoType>& tasks, int sortKey,
                                 bool descending) {
    // The sort works in place, so it gets a copy and `tasks` keeps the original order to look
    // positions up in. The lookup needs a task to be equal to itself alone; otherwise two tied
    // tasks would both give the first one's position.
    std::vector<TXMLToDoType> sorted = tasks;
    SortVisibleTasks(sorted, sortKey, descending);
    std::vector<int> positions;
    for (const TXMLToDoType& task : sorted)
        positions.push_back(int(std::find(tasks.begin(), tasks.end(), task) - tasks.begin()));
    return positions;
}

// Subjects and categories around the places where folding and code units
// matter: '[' and '_' lie between 'Z' and 'a', fullwidth A (U+FF21) is
// after a surrogate pair by code units though before it by code points.
// Long texts share their first four and eight code units and part later,
// some of them on a surrogate; the longest agree on 70 code units.
const std::u16string kLongStart(70, u'x');
// Uses kLongStart, which has to be defined above it: objects of one source file are initialised in
// the order of their definitions. The order of the entries matters too, because RandomTasks draws
// from the start of the array, so earlier texts appear more often.
const std::u16string kTexts[] = {
    u"apple",          u"Apple",          u"APPLE",           u"Zebra",
    u"zebra",          u"",               u"a",               u"A",
    u"ab",             u"aB",             u"[x",              u"_",
    u"Äpfel",          u"äpfel",          u"a&b",             u"\uFF21",
    u"\U0001F600",     u"ab c",           u"abc",             u"Ab",
    u"shopping",       u"Shopping list",  u"shopping lists",  u"shopping \uFF21",
    u"shopping \U0001F600", u"shop",      u"shopping list 2", u"shopping list 10",
    kLongStart + u"b", kLongStart + u"A",  kLongStart,         kLongStart + u"b!",
};
const char* const kPriorities[] = {"1", "0", "2", "5", "-1"};
// The values 0 and -3 lie on either side of -1, the key of a task without a due date.
const char* const kDueDates[] = {"45000", "44999", "45001", "0", "-3"};

// Tasks whose fields come from small sets, so that many keys are equal.
std::vector<TTaskFields> RandomTasks(std::mt19937& random, int count) {
    const auto pick = [&](int size) {
        return int(random() % unsigned(size));
    };
    // Each list uses only the first few entries of each array, at least one. With one text all
    // subjects and categories are "apple" and the whole list is a tie; with more, the groups of
    // ties get smaller.
    const int texts = 1 + pick(int(std::size(kTexts)));
    const int priorities = 1 + pick(int(std::size(kPriorities)));
    const int dueDates = 1 + pick(int(std::size(kDueDates)));
    std::vector<TTaskFields> tasks(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TTaskFields& task = tasks[size_t(i)];
        task.subject = kTexts[pick(texts)];
        task.category = kTexts[pick(texts)];
        task.priority = kPriorities[pick(priorities)];
        // Two of three tasks have the due date switched on. The others still carry a due date
        // value, which must not affect their place.
        task.useDueDate = pick(3) != 0;
        task.dueDate = kDueDates[pick(dueDates)];
        task.label = std::to_string(i);
    }
    return tasks;
}

// The ASSERT returns only from this function, so a caller that wants to stop after a failure has
// to ask HasFatalFailure. All eight combinations of key and direction start from the same list,
// since SortedPositions sorts a copy.
void ExpectSameOrderForEveryKey(const std::vector<TTaskFields>& fields, const std::string& where) {
    TToDoDocument document;
    document.LoadFromText(TaskFileText(fields));
    const std::vector<TXMLToDoType> tasks = TasksOf(document);
    for (int sortKey = 0; sortKey < 4; ++sortKey)
        for (bool descending : {false, true})
            ASSERT_EQ(SortedPositions(tasks, sortKey, descending),
                      ExpectedTaskOrder(tasks, sortKey, descending))
                << where << ", sort key " << sortKey << (descending ? " descending" : " ascending")
                << ", " << tasks.size() << " tasks";
}

} // namespace

TEST(SortVisibleTasks, RandomTaskListsEndAsTheExchangeProcedureLeavesThemForEveryKey) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed);
    std::mt19937 random(kSeed);
    for (int round = 0; round < 1500; ++round) {
        const int count = int(random() % 61);
        ExpectSameOrderForEveryKey(RandomTasks(random, count), "round " + std::to_string(round));
        // Without this check the remaining rounds would go on after a failure and repeat similar
        // messages.
        if (HasFatalFailure())
            return;
    }
    // With 2000 tasks and far fewer different texts and numbers, the groups of equal keys become
    // long.
    for (int round = 0; round < 3; ++round)
        ExpectSameOrderForEveryKey(RandomTasks(random, 2000), "long list " + std::to_string(round));
}

TEST(SortVisibleTasks, OrdersTheListsOfTheExamples) {
    struct Task {
        const char16_t* subject;
        const char16_t* category;
        const char* priority;
        bool useDueDate;
        const char* dueDate;
        const char* label;
    };
    struct Case {
        const char* name;
        int sortKey;
        bool descending;
        std::vector<Task> tasks;
        std::vector<std::string> expected;
    };
    const int subject = TaskSortKey::Subject;
    const int category = TaskSortKey::Category;
    const int priority = TaskSortKey::Priority;
    const int dueDate = TaskSortKey::DueDate;
    // The three tasks differ only in their label, so the result shows purely how ties are ordered.
    // c0 differs by its priority 0, which makes the last key the smallest.
    const Task a{u"x", u"x", "1", false, "0", "a"};
    const Task b{u"x", u"x", "1", false, "0", "b"};
    const Task c{u"x", u"x", "1", false, "0", "c"};
    const Task c0{u"x", u"x", "0", false, "0", "c"};
    // For keys 1, 1, 0 ascending, nothing moves until the last pass, which swaps the first and the
    // last entry; the tie a, b thus ends as b, a. By subject, "_" (0x5F) comes before "a" (0x61),
    // "Zoo" is compared as "zoo", and "Ä" (0xC4) follows "z". By category, the emoji starts with
    // the surrogate 0xD83D, which is below 0xFF21, so it comes before the fullwidth A although its
    // code point is higher.
    const std::vector<Case> cases = {
        {"equal keys ascending", priority, false, {a, b, c}, {"a", "b", "c"}},
        {"equal keys descending", priority, true, {a, b, c}, {"c", "a", "b"}},
        {"keys 1, 1, 0 ascending", priority, false, {a, b, c0}, {"c", "b", "a"}},
        {"subject folds letter case",
         subject,
         false,
         {{u"Zebra", u"", "1", false, "0", "Zebra"},
          {u"apple", u"", "1", false, "0", "apple"},
          {u"Apple", u"", "1", false, "0", "Apple"}},
         {"apple", "Apple", "Zebra"}},
        {"subject folds only A to Z",
         subject,
         false,
         {{u"Äpfel", u"", "1", false, "0", "Äpfel"},
          {u"Zoo", u"", "1", false, "0", "Zoo"},
          {u"_", u"", "1", false, "0", "_"},
          {u"apfel", u"", "1", false, "0", "apfel"}},
         {"_", "apfel", "Zoo", "Äpfel"}},
        {"a subject before its longer ones",
         subject,
         false,
         {{u"ab", u"", "1", false, "0", "ab"}, {u"A", u"", "1", false, "0", "A"}},
         {"A", "ab"}},
        {"category is exact: upper case first",
         category,
         false,
         {{u"", u"Zebra", "1", false, "0", "Zebra"},
          {u"", u"apple", "1", false, "0", "apple"},
          {u"", u"Apple", "1", false, "0", "Apple"}},
         {"Apple", "Zebra", "apple"}},
        {"category compares UTF-16 code units",
         category,
         false,
         {{u"", u"\uFF21", "1", false, "0", "fullwidth A"},
          {u"", u"\U0001F600", "1", false, "0", "emoji"}},
         {"emoji", "fullwidth A"}},
        {"tasks without due date first",
         dueDate,
         false,
         {{u"", u"", "1", true, "45000", "late"},
          {u"", u"", "1", false, "50000", "none"},
          {u"", u"", "1", true, "44990", "early"}},
         {"none", "early", "late"}},
        {"a due date is not read without its flag",
         dueDate,
         false,
         {{u"", u"", "1", true, "0", "day 0"}, {u"", u"", "1", false, "", "none"}},
         {"none", "day 0"}},
        {"high priority first descending",
         priority,
         true,
         {{u"", u"", "1", false, "0", "Normal"},
          {u"", u"", "2", false, "0", "High"},
          {u"", u"", "0", false, "0", "Low"}},
         {"High", "Normal", "Low"}},
    };
    for (const Case& example : cases) {
        std::vector<TTaskFields> fields;
        for (const Task& task : example.tasks)
            fields.push_back({task.subject, task.category, task.priority, task.useDueDate,
                              task.dueDate, task.label});
        TToDoDocument document;
        document.LoadFromText(TaskFileText(fields));
        std::vector<TXMLToDoType> tasks = TasksOf(document);
        SortVisibleTasks(tasks, example.sortKey, example.descending);
        std::vector<std::string> labels;
        for (const TXMLToDoType& task : tasks)
            labels.push_back(task.Description().toStdString());
        EXPECT_EQ(labels, example.expected) << example.name;
    }
}

TEST(SortVisibleTasks, AnUnknownSortKeyFailsOnlyWhenThereIsSomethingToCompare) {
    TToDoDocument document;
    document.LoadFromText(TaskFileText({TTaskFields{}}));
    // The known keys are 0 to 3, and these are the values just outside. One task is enough to
    // raise the error, in line with the exchange procedure, whose first step compares the first
    // entry with itself; an empty list has no such step.
    for (int sortKey : {-1, 4}) {
        std::vector<TXMLToDoType> one = TasksOf(document);
        try {
            SortVisibleTasks(one, sortKey, false);
            ADD_FAILURE() << "sort key " << sortKey << " was accepted";
        } catch (const TError& error) {
            EXPECT_EQ(error.message(), "Oops. This must not happen!");
        }
        std::vector<TXMLToDoType> none;
        EXPECT_NO_THROW(SortVisibleTasks(none, sortKey, true));
    }
}

// The unreadable priority is in the middle, so one good key comes before it and one after. The
// sort must give the complete order or leave the list untouched. Descending order is the stricter
// choice, because there even the two equal keys would be swapped.
TEST(SortVisibleTasks, AKeyThatCannotBeReadFailsAndLeavesTheListAsItWas) {
    TTaskFields broken;
    broken.priority = "high";
    TToDoDocument document;
    document.LoadFromText(TaskFileText({TTaskFields{}, broken, TTaskFields{}}));
    const std::vector<TXMLToDoType> before = TasksOf(document);
    // A copy of the vector, so `before` keeps the original sequence for the comparison after the
    // failed sort.
    std::vector<TXMLToDoType> tasks = before;
    EXPECT_THROW(SortVisibleTasks(tasks, TaskSortKey::Priority, true), TError);
    EXPECT_EQ(tasks, before);
}
