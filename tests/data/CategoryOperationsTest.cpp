#include "data/CategoryOperations.h"

#include <gtest/gtest.h>

void PrintTo(const TCategoryEntry& entry, std::ostream* out) {
    *out << '"' << entry.Name.toStdString() << "\" " << entry.Image;
}

namespace {

// Two categories with an element of another name between them, which the
// category operations leave alone, and tasks of either category, of one
// that is not in the list and of none.
constexpr std::string_view kTaskFile = "<ToDoData><TaskData>"
                                       "<ToDo><Subject>a</Subject><Category>Work</Category></ToDo>"
                                       "<ToDo><Subject>b</Subject><Category>Home</Category></ToDo>"
                                       "<ToDo><Subject>c</Subject><Category>Gone</Category></ToDo>"
                                       "<ToDo><Subject>d</Subject><Category/></ToDo>"
                                       "</TaskData><Categories>"
                                       "<Category><Name>Work</Name><Image>3</Image></Category>"
                                       "<Note>kept</Note>"
                                       "<Category><Name>Home</Name><Image>5</Image></Category>"
                                       "</Categories><Tabs/></ToDoData>";

class CategoryDocument : public ::testing::Test {
protected:
    CategoryDocument() { document.LoadFromText(kTaskFile); }

    TXMLToDoDataType Data() { return document.ToDoData(); }
    QString Saved() { return QString::fromStdString(document.SaveToText()); }
    QString SavedTasks() {
        const QString text = Saved();
        return text.left(text.indexOf(QLatin1String("</TaskData>")));
    }

    TToDoDocument document;
};

} // namespace

TEST_F(CategoryDocument, ReadingGivesTheEntriesInOrderWithTheirIcons) {
    EXPECT_EQ(ReadCategoryList(Data().Categories()), (TCategoryList{{"Work", 3}, {"Home", 5}}));
}

TEST(DefaultCategories, AreTakenInTheirOrderWithWhateverIconTheyHold) {
    TDataDocument configuration;
    configuration.LoadFromText("<Data><DefaultCategories>"
                               "<Category><Name>Zeta</Name><Image>40</Image></Category>"
                               "<Category><Name>Ideas</Name><Image>0</Image></Category>"
                               "<Category><Name>Alpha</Name><Image>3</Image></Category>"
                               "</DefaultCategories><Configuration/></Data>");
    EXPECT_EQ(DefaultCategoryList(configuration.Data()),
              (TCategoryList{{"Zeta", 40}, {"Ideas", 0}, {"Alpha", 3}}));
}

TEST(DefaultCategories, AnEmptyListGivesAnEmptyWorkingCopy) {
    TDataDocument configuration;
    configuration.LoadFromText("<Data><DefaultCategories/><Configuration/></Data>");
    EXPECT_TRUE(DefaultCategoryList(configuration.Data()).isEmpty());
}

TEST(CategoryNameExists, ComparesTheExactText) {
    const TCategoryList entries = {{"Work", 3}, {"Phone Calls", 7}, {"  ", 4}};
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"Work", true},   {"work", false},       {"WORK", false},         {"Work ", false},
        {" Work", false}, {"Phone Calls", true}, {"Phone  Calls", false}, {"  ", true},
        {" ", false},     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryNameExists(entries, QString::fromUtf8(c.name)), c.exists)
            << '"' << c.name << '"';
    EXPECT_FALSE(CategoryNameExists({}, QStringLiteral("Work")));
}

TEST_F(CategoryDocument, StoringReplacesTheCategoriesInOrderWithNameThenImage) {
    StoreCategoryList(Data().Categories(),
                      {{"Home", 5}, {"work", 18}, {"Work", 3}, {" ", 26}, {"A & <B>", 4}});
    const QString saved = Saved();
    const QString expected =
        QStringLiteral("<Categories><Note>kept</Note>"
                       "<Category><Name>Home</Name><Image>5</Image></Category>"
                       "<Category><Name>work</Name><Image>18</Image></Category>"
                       "<Category><Name>Work</Name><Image>3</Image></Category>"
                       "<Category><Name> </Name><Image>26</Image></Category>"
                       "<Category><Name>A &amp; &lt;B&gt;</Name><Image>4</Image></Category>"
                       "</Categories>");
    EXPECT_TRUE(saved.contains(expected)) << saved.toStdString();
}

TEST_F(CategoryDocument, StoringAnEmptyListLeavesNoCategory) {
    StoreCategoryList(Data().Categories(), {});
    EXPECT_EQ(Data().Categories().Count(), 0);
    EXPECT_TRUE(ReadCategoryList(Data().Categories()).isEmpty());
}

TEST_F(CategoryDocument, ReconcilingKeepsEveryTaskCategoryAndFallsBackToAllForAMissingFilter) {
    StoreCategoryList(Data().Categories(), {{"Work", 3}, {"Errands", 6}});
    const QString tasksBefore = SavedTasks();
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"Work", "Work"},       // still in the list
        {"Errands", "Errands"}, // new in the list
        {"Home", "All"},        // left the list
        {"work", "All"},        // names are compared exactly
        {"Gone", "All"},        // a task names it, the list does not
        {"All", "All"},         // no filter stays no filter
        {"", "All"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReconcileTaskCategories(Data(), QString::fromUtf8(c.filter)),
                  QString::fromUtf8(c.expected))
            << c.filter;
    EXPECT_EQ(SavedTasks(), tasksBefore);
    EXPECT_EQ(Data().TaskData().ToDo(1).Category(), QStringLiteral("Home"));
}

TEST_F(CategoryDocument, AFilterOnACategoryWithAnEmptyNameStaysWhileThatCategoryExists) {
    StoreCategoryList(Data().Categories(), {{"", 3}});
    EXPECT_EQ(ReconcileTaskCategories(Data(), QString()), QString());
}
