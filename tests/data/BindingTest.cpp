#include "data/DataU.h"
#include "data/ToDoU.h"
#include "util/Error.h"

#include <gtest/gtest.h>

namespace {

// Saved text without the CR LF framing, for readable expectations.
std::string Saved(const TXMLDocument& document) {
    std::string text = document.SaveToText();
    EXPECT_TRUE(text.ends_with("\r\n"));
    text.resize(text.size() - 2);
    return text;
}

class TaskDocument : public ::testing::Test {
protected:
    void Load(std::string_view text) { document.LoadFromText(text); }
    TXMLTaskDataType Tasks() { return document.ToDoData().TaskData(); }

    TToDoDocument document;
};

} // namespace

TEST_F(TaskDocument, ReadingAMissingReminderCreatesItEmptyAtTheEnd) {
    Load("<ToDoData><TaskData><ToDo><Subject>a</Subject></ToDo></TaskData></ToDoData>");
    const TXMLReminderType reminder = Tasks().ToDo(0).Reminder();
    EXPECT_EQ(reminder.Sound(), QString());
    EXPECT_THROW(reminder.Enabled(), TError) << "an empty flag is a failure, never clear";
    EXPECT_EQ(Saved(document), "<ToDoData><TaskData><ToDo><Subject>a</Subject>"
                               "<Reminder><Sound/><Enabled/></Reminder></ToDo></TaskData></ToDoData>");
}

TEST_F(TaskDocument, AMissingSubjectReadsEmptyAndIsSavedAfterTheOtherChildren) {
    Load("<ToDoData><TaskData><ToDo><Completed>1</Completed><Tab>2</Tab></ToDo></TaskData></ToDoData>");
    const TXMLToDoType task = Tasks().ToDo(0);
    EXPECT_EQ(task.Subject(), QString());
    EXPECT_EQ(task.Tab(), 2) << "children are found by name in any order";
    EXPECT_TRUE(task.Completed());
    EXPECT_EQ(Saved(document), "<ToDoData><TaskData><ToDo><Completed>1</Completed><Tab>2</Tab>"
                               "<Subject/></ToDo></TaskData></ToDoData>");
}

TEST_F(TaskDocument, OnlyTheFirstChildOfANameIsReadAndWritten) {
    Load("<ToDoData><TaskData><ToDo><Subject>first</Subject><Subject>second</Subject></ToDo>"
         "</TaskData></ToDoData>");
    const TXMLToDoType task = Tasks().ToDo(0);
    EXPECT_EQ(task.Subject(), "first");
    task.SetSubject("changed");
    EXPECT_EQ(Saved(document), "<ToDoData><TaskData><ToDo><Subject>changed</Subject>"
                               "<Subject>second</Subject></ToDo></TaskData></ToDoData>");
}

TEST_F(TaskDocument, ContentThatIsNotOnePieceOfTextCannotBeRead) {
    Load("<ToDoData><TaskData><ToDo>"
         "<Subject><b>bold</b></Subject>"
         "<Category>a<!-- note -->b</Category>"
         "<Description><![CDATA[x < y]]></Description>"
         "<Attachment>one<![CDATA[two]]></Attachment>"
         "</ToDo></TaskData></ToDoData>");
    const TXMLToDoType task = Tasks().ToDo(0);
    EXPECT_THROW(task.Subject(), TError);
    EXPECT_THROW(task.Category(), TError);
    EXPECT_EQ(task.Description(), "x < y") << "a CDATA section alone is one piece of text";
    EXPECT_THROW(task.Attachment(), TError);
    // Writing replaces whatever content was there.
    task.SetSubject("plain");
    EXPECT_EQ(task.Subject(), "plain");
}

// Whatever form the text had in the file (alone, first before a comment,
// in a CDATA section, after a comment), a write leaves exactly the new text.
TEST_F(TaskDocument, AWriteLeavesOnlyTheNewTextWhateverTheContentWas) {
    struct Case {
        const char* content;
        const char* written;
        const char* saved;
    };
    const Case cases[] = {
        {"<Subject>old</Subject>", "new", "<Subject>new</Subject>"},
        {"<Subject>old</Subject>", "", "<Subject/>"},
        {"<Subject>a<!--c-->b</Subject>", "new", "<Subject>new</Subject>"},
        {"<Subject>a<!--c--></Subject>", "", "<Subject/>"},
        {"<Subject><!--c-->b</Subject>", "new", "<Subject>new</Subject>"},
        {"<Subject><![CDATA[x]]></Subject>", "new", "<Subject>new</Subject>"},
        {"<Subject/>", "new", "<Subject>new</Subject>"},
        {"<Subject>old</Subject>", "a much longer text than before", 
         "<Subject>a much longer text than before</Subject>"},
    };
    for (const Case& c : cases) {
        Load(std::string("<ToDoData><TaskData><ToDo>") + c.content + "</ToDo></TaskData></ToDoData>");
        const TXMLToDoType task = Tasks().ToDo(0);
        task.SetSubject(QString::fromUtf8(c.written));
        EXPECT_EQ(task.Subject(), QString::fromUtf8(c.written)) << c.content;
        EXPECT_EQ(Saved(document),
                  std::string("<ToDoData><TaskData><ToDo>") + c.saved + "</ToDo></TaskData></ToDoData>")
            << c.content;
    }
}

TEST_F(TaskDocument, WhitespaceOnlyTextReadsEmpty) {
    Load("<ToDoData><TaskData><ToDo><Subject>   </Subject><Tab> </Tab></ToDo></TaskData></ToDoData>");
    EXPECT_EQ(Tasks().ToDo(0).Subject(), QString());
    EXPECT_THROW(Tasks().ToDo(0).Tab(), TError);
}

TEST_F(TaskDocument, CollectionsCountAndChangeOnlyTheirItems) {
    Load("<ToDoData><TaskData><ToDo><Subject>a</Subject></ToDo><Note>keep</Note>"
         "<ToDo><Subject>b</Subject></ToDo><!-- c --><ToDo><Subject>c</Subject></ToDo>"
         "</TaskData></ToDoData>");
    const TXMLTaskDataType tasks = Tasks();
    ASSERT_EQ(tasks.Count(), 3);
    EXPECT_EQ(tasks.ToDo(1).Subject(), "b");
    EXPECT_THROW(tasks.ToDo(-1), TError);
    EXPECT_THROW(tasks.ToDo(3), TError);

    const TXMLToDoType c = tasks.ToDo(2);
    EXPECT_EQ(tasks.Remove(c), 2);
    tasks.Delete(0);
    ASSERT_EQ(tasks.Count(), 1);
    EXPECT_EQ(tasks.ToDo(0).Subject(), "b");
    tasks.Clear();
    EXPECT_EQ(tasks.Count(), 0);
    EXPECT_EQ(Saved(document), "<ToDoData><TaskData><Note>keep</Note><!-- c --></TaskData></ToDoData>");
}

TEST_F(TaskDocument, AddAppendsAnEmptyItemAtTheEnd) {
    Load("<ToDoData><TaskData><ToDo><Subject>a</Subject></ToDo><Note/></TaskData></ToDoData>");
    const TXMLToDoType added = Tasks().Add();
    EXPECT_EQ(Tasks().Count(), 2);
    EXPECT_EQ(Tasks().ToDo(1), added);
    EXPECT_EQ(Saved(document),
              "<ToDoData><TaskData><ToDo><Subject>a</Subject></ToDo><Note/><ToDo/></TaskData></ToDoData>");
}

TEST_F(TaskDocument, ANewTaskIsSavedWithItsFieldsInTheOrderTheyWereFirstWritten) {
    Load("<ToDoData><TaskData/></ToDoData>");
    const TXMLToDoType task = Tasks().Add();
    task.SetTab(0);
    task.SetCompleted(false);
    task.SetSubject("Call Anna");
    task.SetUseDueDate(true);
    task.SetDueDate(38650);
    task.SetPriority(2);
    task.SetCategory("Personal");
    task.Reminder().SetEnabled(true);
    task.Reminder().SetTime(38650.75);
    task.SetDescription("two\nlines");
    task.SetAttachment("");
    EXPECT_EQ(Saved(document),
              "<ToDoData><TaskData><ToDo><Tab>0</Tab><Completed>0</Completed>"
              "<Subject>Call Anna</Subject><UseDueDate>1</UseDueDate><DueDate>38650</DueDate>"
              "<Priority>2</Priority><Category>Personal</Category>"
              "<Reminder><Enabled>1</Enabled><Time>38650.75</Time></Reminder>"
              "<Description>two\r\nlines</Description><Attachment/></ToDo></TaskData></ToDoData>");
}

TEST_F(TaskDocument, TasksAreTheirElementsNotTheirFields) {
    Load("<ToDoData><TaskData><ToDo><Subject>same</Subject></ToDo>"
         "<ToDo><Subject>same</Subject></ToDo></TaskData></ToDoData>");
    const TXMLToDoType first = Tasks().ToDo(0);
    const TXMLToDoType second = Tasks().ToDo(1);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, Tasks().ToDo(0));
    EXPECT_EQ(Tasks().Remove(second), 1);
    ASSERT_EQ(Tasks().Count(), 1);
    EXPECT_EQ(Tasks().ToDo(0), first);
}

TEST_F(TaskDocument, ControlCharactersAreLeftOutSoTheFileStaysReadable) {
    Load("<ToDoData><TaskData><ToDo/></TaskData></ToDoData>");
    Tasks().ToDo(0).SetSubject(QStringLiteral("bell\x07 tab\t end"));
    EXPECT_EQ(Tasks().ToDo(0).Subject(), "bell tab\t end");
    TToDoDocument reloaded;
    EXPECT_NO_THROW(reloaded.LoadFromText(document.SaveToText()));
}

TEST(ConfigurationDocument, SettingsAndHotKeyAndDefaultCategories) {
    TDataDocument document;
    document.LoadFromText("<Data><DefaultCategories><Category><Name>Work</Name><Image>3</Image>"
                          "</Category></DefaultCategories><Configuration><LastTab>2</LastTab>"
                          "<HotKey><Ctrl>1</Ctrl><Key>84</Key></HotKey><IWantToVisible>0"
                          "</IWantToVisible></Configuration></Data>");
    const TXMLConfigurationType configuration = document.Data().Configuration();
    EXPECT_EQ(configuration.LastTab(), 2);
    EXPECT_TRUE(configuration.HotKey().Ctrl());
    EXPECT_EQ(configuration.HotKey().Key(), 84);
    EXPECT_FALSE(configuration.IWantToVisible());
    EXPECT_EQ(configuration.WebSite(), QString()) << "a missing text setting reads empty";
    EXPECT_THROW(configuration.OnStartup(), TError) << "a missing number has no default";
    ASSERT_EQ(document.Data().DefaultCategories().Count(), 1);
    EXPECT_EQ(document.Data().DefaultCategories().Category(0).Name(), "Work");
    EXPECT_EQ(document.Data().DefaultCategories().Category(0).Image(), 3);
}
