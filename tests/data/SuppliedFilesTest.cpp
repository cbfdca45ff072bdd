#include "support/TestFiles.h"
#include "data/DataU.h"
#include "data/ToDoU.h"

#include <QFile>
#include <gtest/gtest.h>

// The program carries no built-in settings: the supplied configuration must
// hold a readable value for every setting, in the program's own file form.
TEST(SuppliedFiles, BackupHoldsEverySettingInTheProgramsOwnForm) {
    const QByteArray bytes = SuppliedFile("Backup.xml");
    TDataDocument document;
    document.LoadFromText(bytes.toStdString());
    const TXMLConfigurationType c = document.Data().Configuration();
    EXPECT_EQ(c.LastTab(), 0);
    EXPECT_EQ(c.LastTaskSort(), "Subject");
    EXPECT_EQ(c.LastTaskCategory(), "All");
    EXPECT_EQ(c.OnStartup(), 0);
    EXPECT_FALSE(c.HotKeyEnabled());
    EXPECT_GE(c.HotKey().Key(), 20) << "a real key combination is stored";
    EXPECT_TRUE(c.HotKey().Ctrl() || c.HotKey().Alt());
    EXPECT_NO_THROW(c.HotKey().Shift());
    EXPECT_FALSE(c.CheckForUpdates());
    EXPECT_NO_THROW(c.StickToBorders());
    EXPECT_NO_THROW(c.SpecialFX());
    EXPECT_NO_THROW(c.AlwaysOnTop());
    EXPECT_TRUE(c.ShowWelcome());
    EXPECT_TRUE(c.IWantToVisible());
    EXPECT_EQ(c.WebSite(), QString());

    const TXMLDefaultCategoriesType categories = document.Data().DefaultCategories();
    ASSERT_GT(categories.Count(), 0);
    for (int i = 0; i < categories.Count(); ++i) {
        EXPECT_FALSE(categories.Category(i).Name().isEmpty());
        EXPECT_GE(categories.Category(i).Image(), 3);
        EXPECT_LE(categories.Category(i).Image(), 26);
    }
    EXPECT_EQ(document.SaveToText(), bytes.toStdString()) << "reading changed nothing";
}

TEST(SuppliedFiles, DefaultTasksHoldATabTheCategoriesAndReadableTasks) {
    const QByteArray bytes = SuppliedFile("DefaultTasks.xml");
    TToDoDocument document;
    document.LoadFromText(bytes.toStdString());
    const TXMLToDoDataType root = document.ToDoData();
    ASSERT_GT(root.Tabs().Count(), 0);
    EXPECT_EQ(root.Tabs().ATab(0).Title(), "General");
    EXPECT_GT(root.Categories().Count(), 0);
    for (const pugi::xml_node element : root.TaskData().Items()) {
        const TXMLToDoType task(element, &document);
        EXPECT_FALSE(task.Subject().isEmpty());
        EXPECT_LT(task.Tab(), root.Tabs().Count());
        EXPECT_NO_THROW(task.UseDueDate());
        EXPECT_NO_THROW(task.DueDate());
        EXPECT_NO_THROW(task.Priority());
        EXPECT_NO_THROW(task.Reminder().Enabled());
        EXPECT_NO_THROW(task.Reminder().Time());
        EXPECT_NO_THROW(task.Reminder().UseSound());
        EXPECT_NO_THROW(task.Reminder().SysTrayNotify());
        EXPECT_NO_THROW(task.Completed());
    }
    EXPECT_EQ(document.SaveToText(), bytes.toStdString()) << "reading changed nothing";
}
