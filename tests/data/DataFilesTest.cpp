#include "data/DataFiles.h"

#include "support/ManualClock.h"
#include "support/TestFiles.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kGoodConfiguration =
    "<Data><Configuration><LastTab>1</LastTab></Configuration></Data>\r\n";
const QByteArray kFallbackConfiguration =
    "<Data><Configuration><LastTab>0</LastTab></Configuration></Data>\r\n";
const QByteArray kGoodTasks =
    "<ToDoData><Tabs><ATab><Title>Mine</Title></ATab></Tabs></ToDoData>\r\n";
const QByteArray kFallbackTasks =
    "<ToDoData><Tabs><ATab><Title>General</Title></ATab></Tabs></ToDoData>\r\n";
const QByteArray kBroken = "<ToDoData><Tabs>";

class DataFolder : public ::testing::Test {
protected:
    DataFolder() : files(TDataPaths::InFolder(folder.Root()), clock) {}
    QStringList Names() const { return QDir(folder.Root()).entryList(QDir::Files, QDir::Name); }

    TTestFolder folder;
    TManualClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 15))};
    TDataFiles files;
};

} // namespace

TEST_F(DataFolder, GoodFilesLoadAsTheyAre) {
    folder.Write("Data.xml", kGoodConfiguration);
    folder.Write("Tasks.xml", kGoodTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    EXPECT_EQ(files.Settings().LastTab(), 1);
    EXPECT_EQ(files.Tasks().ToDoData().Tabs().ATab(0).Title(), "Mine");
}

TEST_F(DataFolder, AMissingFileIsCopiedFromItsFallback) {
    folder.Write("Backup.xml", kFallbackConfiguration);
    folder.Write("Tasks.xml", kGoodTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    EXPECT_EQ(folder.Read("Data.xml"), kFallbackConfiguration);
    EXPECT_EQ(files.Settings().LastTab(), 0);
}

TEST_F(DataFolder, AnUnreadableFileIsSetAsideBeforeTheFallbackTakesItsPlace) {
    folder.Write("Data.xml", kGoodConfiguration);
    folder.Write("Tasks.xml", "<Data/>"); // the wrong root
    folder.Write("Tasks.xml.unreadable-20261215-101500", "an earlier one");
    folder.Write("DefaultTasks.xml", kFallbackTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    EXPECT_EQ(folder.Read("Tasks.xml"), kFallbackTasks);
    EXPECT_EQ(files.Tasks().ToDoData().Tabs().ATab(0).Title(), "General");
    EXPECT_EQ(folder.Read("Tasks.xml.unreadable-20261215-101500"), "an earlier one");
    EXPECT_EQ(folder.Read("Tasks.xml.unreadable-20261215-101500-2"), "<Data/>");
}

TEST_F(DataFolder, ABrokenConfigurationWithoutFallbackFailsAndLeavesTheTasksAlone) {
    folder.Write("Data.xml", kBroken);
    folder.Write("Tasks.xml", kBroken);
    EXPECT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::ConfigurationUnreadable);
    EXPECT_EQ(folder.Read("Tasks.xml"), kBroken) << "the task file is not tried";
    EXPECT_EQ(folder.Read("Data.xml.unreadable-20261215-101500"), kBroken);
}

TEST_F(DataFolder, TasksAndTheirFallbackBothUnreadableFail) {
    folder.Write("Data.xml", kGoodConfiguration);
    folder.Write("Tasks.xml", kBroken);
    folder.Write("DefaultTasks.xml", kBroken);
    EXPECT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::TasksUnreadable);
    EXPECT_EQ(folder.Read("Tasks.xml.unreadable-20261215-101500"), kBroken);
}

TEST_F(DataFolder, SavingWritesBothFilesInTheProgramsForm) {
    folder.Write("Data.xml", "<?xml version=\"1.0\"?>\n<Data>\n  <Configuration/>\n</Data>\n");
    folder.Write("Tasks.xml", kGoodTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    files.Settings().SetLastTab(3);
    files.SaveConfiguration();
    files.SaveTasks();
    EXPECT_EQ(folder.Read("Data.xml"),
              "<Data><Configuration><LastTab>3</LastTab></Configuration></Data>\r\n");
    EXPECT_EQ(folder.Read("Tasks.xml"), kGoodTasks);
}

// The account may not wait for the program's end, the other settings do:
// OK on the Sync page writes the one and leaves the others as last saved.
TEST_F(DataFolder, TheSyncSetupIsWrittenAloneAndInAnOrderThatSurvivesAKill) {
    folder.Write("Data.xml", "<Data><Configuration><LastTab>1</LastTab><Sync><Server>old</Server>"
                             "</Sync><StickToBorders>0</StickToBorders></Configuration></Data>");
    folder.Write("Tasks.xml", kGoodTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    files.Settings().SetLastTab(4); // a designed setting: waits
    files.Settings().Sync().SetServer(QStringLiteral("dav.example.org"));
    files.Settings().Sync().SetInterval(15);
    files.Tasks().ToDoData().Tabs().ATab(0).SetCalendar(QStringLiteral("https://dav/cal/"));
    files.SaveSyncSetup();
    EXPECT_EQ(folder.Read("Data.xml"),
              "<Data><Configuration><LastTab>1</LastTab><Sync><Server>dav.example.org</Server>"
              "<Interval>15</Interval></Sync><StickToBorders>0</StickToBorders></Configuration>"
              "</Data>\r\n");
    EXPECT_TRUE(folder.Read("Tasks.xml").contains("<Calendar>https://dav/cal/</Calendar>"));

    // The account removed: it leaves the file; a file without one gets it.
    files.Settings().Element().remove_child("Sync");
    files.SaveSyncSetup();
    EXPECT_EQ(folder.Read("Data.xml"), "<Data><Configuration><LastTab>1</LastTab><StickToBorders>"
                                       "0</StickToBorders></Configuration></Data>\r\n");
    files.Settings().Sync().SetServer(QStringLiteral("again"));
    files.SaveSyncSetup();
    EXPECT_TRUE(folder.Read("Data.xml").contains("<Sync><Server>again</Server></Sync>"));
}

TEST_F(DataFolder, ReadingTheIntervalAddsNothingToTheAccount) {
    folder.Write("Data.xml", "<Data><Configuration><Sync><Server>s</Server></Sync>"
                             "</Configuration></Data>");
    folder.Write("Tasks.xml", kGoodTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    EXPECT_EQ(files.Settings().Sync().Interval(), TXMLSyncType::kDefaultInterval);
    files.SaveConfiguration();
    EXPECT_FALSE(folder.Read("Data.xml").contains("Interval")) << "never written empty";
}

// The sync writes copies of the task file on a worker thread while the
// window may save the file itself: an older copy written last would undo
// the user's newer edit on disk.
TEST_F(DataFolder, ACopyOfTheTasksNeverReplacesATextTakenAfterIt) {
    folder.Write("Data.xml", kGoodConfiguration);
    folder.Write("Tasks.xml", kGoodTasks);
    ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
    const TXMLATabType tab = files.Tasks().ToDoData().Tabs().ATab(0);

    tab.SetTitle(QStringLiteral("Copied"));
    const TTasksSnapshot copied = files.TakeTasksSnapshot();
    tab.SetTitle(QStringLiteral("Saved later"));
    files.SaveTasks();
    copied.Write();
    EXPECT_EQ(folder.Read("Tasks.xml"),
              "<ToDoData><Tabs><ATab><Title>Saved later</Title></ATab></Tabs></ToDoData>\r\n");

    tab.SetTitle(QStringLiteral("Copied last"));
    const TTasksSnapshot newest = files.TakeTasksSnapshot();
    tab.SetTitle(QStringLiteral("Not saved"));
    newest.Write();
    EXPECT_EQ(folder.Read("Tasks.xml"),
              "<ToDoData><Tabs><ATab><Title>Copied last</Title></ATab></Tabs></ToDoData>\r\n")
        << "a copy is written as it was taken";
}

TEST(SeedTaskCategories, AnEmptyListGetsTheDefaultsInOrderAndAFilledOneIsKept) {
    TDataDocument configuration;
    configuration.LoadFromText("<Data><DefaultCategories>"
                               "<Category><Name>Work</Name><Image>3</Image></Category>"
                               "<Category><Name>Home</Name><Image>5</Image></Category>"
                               "</DefaultCategories></Data>");
    TToDoDocument empty;
    empty.LoadFromText("<ToDoData><Categories><Note/></Categories></ToDoData>");
    SeedTaskCategories(empty.ToDoData(), configuration.Data());
    EXPECT_EQ(empty.SaveToText(),
              "<ToDoData><Categories><Note/><Category><Name>Work</Name><Image>3</Image></Category>"
              "<Category><Name>Home</Name><Image>5</Image></Category></Categories></ToDoData>\r\n");

    TToDoDocument own;
    own.LoadFromText(
        "<ToDoData><Categories><Category><Name>Mine</Name></Category></Categories></ToDoData>");
    SeedTaskCategories(own.ToDoData(), configuration.Data());
    EXPECT_EQ(own.ToDoData().Categories().Count(), 1);
}
