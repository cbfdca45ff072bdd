/*
 * Tests text matching, the search over a document's tasks, and the list of past searches. Matching
 * ignores case for the letters A to Z alone, while the history ignores it for letters beyond these
 * as well, so the two must not share one comparison. RunSearch looks at the subject first and at
 * the notes only if the subject does not match, and gives the found tasks in document order. The
 * fixture loads a small document and fetches its task list anew for each search.
 */
#include "data/TaskSearch.h"

#include "support/QtPrinters.h"
#include "util/Error.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct ContainsCase {
    const char* why;
    QString text;
    QString phrase;
    bool found;
};

class TextContainsCases : public ::testing::TestWithParam<ContainsCase> {};

QString Surrogate() {
    return QString(QChar(0xD800));
}

} // namespace

TEST_P(TextContainsCases, FoldsOnlyTheLettersAToZ) {
    const ContainsCase& c = GetParam();
    EXPECT_EQ(TextContains(c.text, c.phrase), c.found) << c.why;
}

// The pairs "@" with "`" and "[" with "{" differ by 0x20, just as "A" and "a" do, so folding by
// that bit without checking the range A to Z would match them. "Äpfel" contains "ÄPFEL" because
// the first letter is identical and only the rest needs folding; with a small "ä" the same phrase
// fails.
INSTANTIATE_TEST_SUITE_P(
    Search, TextContainsCases,
    ::testing::Values(
        ContainsCase{"small phrase, capital text", "Call Bob", "call", true},
        ContainsCase{"capital phrase, small text", "call back", "CALL", true},
        ContainsCase{"match at the very end", "Call Bob", "bOB", true},
        ContainsCase{"phrase longer than the text", "Bob", "Bobby", false},
        ContainsCase{"a near miss at the end", "Call Bo", "bob", false},
        ContainsCase{"accented capitals are not folded", "äpfel kaufen", "ÄPFEL", false},
        ContainsCase{"accented small letters are not folded", "ÄPFEL KAUFEN", "äpfel", false},
        ContainsCase{"only the ASCII letters of a word fold", "Äpfel kaufen", "ÄPFEL", true},
        ContainsCase{"no folding of Greek", "σημειώσεις", "ΣΗΜΕΙΏΣΕΙΣ", false},
        ContainsCase{"no expansion of sharp s", "STRASSE", "straße", false},
        ContainsCase{"@ is not a capital of `", "a`b", "a@b", false},
        ContainsCase{"[ is not a capital of {", "a{b", "a[b", false},
        ContainsCase{"blanks are searched as typed", "a  b", "  ", true},
        ContainsCase{"no trimming of the phrase", "a b", "  ", false},
        ContainsCase{"Chinese text", "会议改到星期三下午三点。", "星期三", true},
        ContainsCase{"a lone surrogate matches nothing", "x\uFFFDy", Surrogate(), false}));

namespace {

// Tasks on two tabs, some finished, with matches in subjects and notes.
constexpr std::string_view kTasks =
    "<ToDoData><TaskData>"
    "<ToDo><Subject>Call Bob</Subject><Tab>0</Tab><Description/></ToDo>"
    "<ToDo><Subject>Calm down</Subject><Tab>0</Tab><Description>nothing</Description></ToDo>"
    "<ToDo><Subject>Buy milk</Subject><Tab>1</Tab><Completed>1</Completed>"
    "<Description>then CALL back\r\nand pay</Description></ToDo>"
    "<ToDo><Subject>Tom &amp; Jerry</Subject><Tab>1</Tab></ToDo>"
    "<ToDo><Subject>Recall the order</Subject><Tab>5</Tab><Category>Work</Category></ToDo>"
    "</TaskData><Tabs><ATab><Title>A</Title></ATab><ATab><Title>B</Title></ATab></Tabs>"
    "</ToDoData>";

class SearchDocument : public ::testing::Test {
protected:
    SearchDocument() { document.LoadFromText(kTasks); }

    // Turns the found tasks into their subjects, keeping the order, so that one comparison covers
    // both which tasks were found and their sequence.
    QStringList Subjects(const std::vector<TXMLToDoType>& tasks) {
        QStringList subjects;
        for (const TXMLToDoType& task : tasks)
            subjects << task.Subject();
        return subjects;
    }
    // Fetched from the document on each call, so it still gives the current list after a test has
    // loaded another text.
    TXMLTaskDataType TaskData() { return document.ToDoData().TaskData(); }

    TToDoDocument document;
};

} // namespace

// "Calm down" shares only its first three letters with the phrase and is left out. "Buy milk" is
// found through its notes, and "Recall the order" shows that a match may start inside a word.
TEST_F(SearchDocument, FindsSubjectsAndNotesOfEveryTaskInDocumentOrder) {
    const std::vector<TXMLToDoType> found = RunSearch(TaskData(), "call");
    EXPECT_EQ(Subjects(found), (QStringList{"Call Bob", "Buy milk", "Recall the order"}))
        << "all tabs, a tab that does not exist, finished or not";
    // The size is asserted first, so that the element accesses below stay within the list.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], TaskData().ToDo(0)) << "the results are the tasks themselves";
    EXPECT_EQ(found[1], TaskData().ToDo(2));
}

// The file stores the ampersand as an entity, but the search sees the decoded character: "m & j"
// matches, while "amp" and the element name "Description" occur only in the markup.
TEST_F(SearchDocument, SearchesTheTextAsTheUserSeesIt) {
    EXPECT_EQ(Subjects(RunSearch(TaskData(), "m & j")), QStringList{"Tom & Jerry"})
        << "markup of the file is not searched";
    EXPECT_TRUE(RunSearch(TaskData(), "amp").empty());
    EXPECT_TRUE(RunSearch(TaskData(), "Description").empty());
}

TEST_F(SearchDocument, AMatchingSubjectDoesNotReadTheNotes) {
    // Replaces the document loaded by the fixture. The element inside the notes makes reading them
    // raise an error, which turns the error into a sign of whether they were read: "call" matches
    // the subject and succeeds, "x" does not and goes on to the notes.
    document.LoadFromText("<ToDoData><TaskData>"
                          "<ToDo><Subject>Call</Subject><Description>a<b/>c</Description></ToDo>"
                          "</TaskData></ToDoData>");
    EXPECT_EQ(Subjects(RunSearch(TaskData(), "call")), QStringList{"Call"});
    EXPECT_THROW(RunSearch(TaskData(), "x"), TError) << "notes that are not plain text";
}

// For the searches b, a, B, c, A the entries are b, a, c: a repeated text neither moves its entry
// nor replaces its spelling. Blanks are significant, so "call" with a blank before or after it is
// an entry of its own.
TEST(SearchHistory, KeepsOneEntryPerTextInOrderOfFirstUse) {
    const struct {
        const char* why;
        QStringList searches;
        QStringList entries;
    } cases[] = {
        {"the first spelling stays", {"Call", "call", "CALL"}, {"Call"}},
        {"order of first use", {"b", "a", "B", "c", "A"}, {"b", "a", "c"}},
        {"case of any letter is ignored", {"ÄPFEL", "äpfel"}, {"ÄPFEL"}},
        {"blanks count", {"call", " call", "call "}, {"call", " call", "call "}},
    };
    for (const auto& c : cases) {
        // A new history for each case, so that no entries carry over from the one before.
        TSearchHistory history;
        for (const QString& text : c.searches)
            history.Add(text);
        EXPECT_EQ(history.Entries(), c.entries) << c.why;
    }
}
