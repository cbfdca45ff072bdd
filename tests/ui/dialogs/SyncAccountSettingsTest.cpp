/*
 * Checks how the sync account passes between the data files, the settings object behind the
 * options and a store of secrets, with no widget involved. The fixture writes two XML files to a
 * private folder and loads them, after which the settings object reads them. Tests hand edited
 * copies of the account and the tabs to Store, then look at the documents in memory, at the files
 * loaded afresh, or in the store. The result of Store is checked too: it is true when the account,
 * a tab's calendar or the password changed, and false when nothing or only a calendar's name did.
 * Passwords and failures of the store arrive later as signals, so those tests wait for them.
 */
#include "ui/dialogs/SyncAccountSettings.h"

#include "data/DataFiles.h"
#include "support/ManualClock.h"
#include "support/RefusingSecretStore.h"
#include "support/TestFiles.h"
#include "system/null/NullServices.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

// The sync account as the options read it from the data files and write it
// back, without a display: real files in a private folder, the password in
// the session's own store of secrets.

namespace {

// The interval is 15 and not the default of 5, and plain HTTP is accepted, so a value that was not
// read cannot pass for one that was.
const QByteArray kConfiguration =
    "<Data><Configuration><LastTab>1</LastTab><Sync>"
    "<Server>https://dav.example.com/</Server><User>ann</User><Interval>15</Interval>"
    "<Certificate>ab12</Certificate><PlainHttp>1</PlainHttp>"
    "</Sync></Configuration></Data>\r\n";

// One tab has a calendar and one has none. The name holds an escaped ampersand to show that it is
// read back as "Work & calls", and "link-1" is a value the tests can recognise to tell a kept link
// from a new one.
const QByteArray kTasks = "<ToDoData><TaskData/><Categories/><Tabs>"
                          "<ATab><Title>Work</Title><Color>1</Color>"
                          "<Calendar>https://dav.example.com/ann/work/</Calendar>"
                          "<CalendarName>Work &amp; calls</CalendarName>"
                          "<CalendarLink>link-1</CalendarLink></ATab>"
                          "<ATab><Title>Home</Title><Color>1</Color></ATab>"
                          "</Tabs></ToDoData>\r\n";

// The same address as the first tab's in kTasks, so giving it to the second tab moves a calendar
// that was already in use. No tab holds kGarden at the start.
const QString kWork = QStringLiteral("https://dav.example.com/ann/work/");
const QString kGarden = QStringLiteral("https://dav.example.com/ann/garden/");

class SyncAccountSettings : public ::testing::Test {
protected:
    // A fatal failure in here keeps the test body from running, so no test works on files that did
    // not load.
    void SetUp() override { LoadFiles(kConfiguration, kTasks); }

    // Loads into the same objects again, so a test may call it once more to replace what SetUp
    // loaded. The settings come last because they read from the documents the files have just
    // loaded. It returns void because the ASSERT macros need that.
    void LoadFiles(const QByteArray& configuration, const QByteArray& tasks) {
        folder.Write("Data.xml", configuration);
        folder.Write("Tasks.xml", tasks);
        ASSERT_EQ(files.LoadDataFiles(), TDataFiles::LoadResult::Loaded);
        settings.Load();
    }
    // What a later start of the program reads from the files OK saved.
    std::unique_ptr<TDataFiles> Saved() {
        files.SaveSyncSetup();
        // A second object over the same folder sees only what reached the disk, not what the
        // fixture's own documents hold in memory. The caller has to keep the returned pointer for
        // as long as it uses anything read through it.
        auto saved = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder.Root()), clock);
        EXPECT_EQ(saved->LoadDataFiles(), TDataFiles::LoadResult::Loaded);
        return saved;
    }
    // Asks the store directly, past the settings object. The spy is made before the request so
    // that the answer cannot be missed. The signal carries the password second and the error
    // third; the error is returned in the password's place, so one comparison covers both
    // outcomes. If no signal comes, the expectation fails and the result is an empty string.
    QString StoredPassword(const QString& server, const QString& user) {
        QSignalSpy read(&secrets, &TSecretStore::passwordRead);
        secrets.ReadPassword({server, user});
        EXPECT_TRUE(read.wait(2000));
        const QString error = read.value(0).value(2).toString();
        return error.isEmpty() ? read.value(0).value(1).toString() : error;
    }

    // The order matters: members are initialised as declared, and the files need the clock and the
    // folder, while the settings need the files and the secrets.
    TManualClock clock;
    TTestFolder folder;
    TDataFiles files{TDataPaths::InFolder(folder.Root()), clock};
    TSessionSecretStore secrets;
    TSyncAccountSettings settings{files, secrets};
};

// The store of secrets is still empty here, yet PasswordStored is true: it is assumed from the
// account until a reading fails. The second tab has no calendar elements, and both of its values
// read as empty strings.
TEST_F(SyncAccountSettings, ReadsTheAccountAndEachTabsCalendarAsTheFilesHoldThem) {
    const TSyncAccount& account = settings.Account();
    EXPECT_EQ(account.server, "https://dav.example.com/");
    EXPECT_EQ(account.user, "ann");
    EXPECT_EQ(account.interval, 15);
    EXPECT_EQ(account.certificate, "ab12");
    EXPECT_TRUE(account.plainHttpAccepted);
    EXPECT_TRUE(settings.PasswordStored()) << "an account with a server and a user";
    ASSERT_EQ(settings.Tabs().size(), 2u);
    EXPECT_EQ(settings.Tabs()[0].title, "Work");
    EXPECT_EQ(settings.Tabs()[0].calendar, kWork);
    EXPECT_EQ(settings.Tabs()[0].calendarName, "Work & calls");
    EXPECT_EQ(settings.Tabs()[1].calendar, "");
    EXPECT_EQ(settings.Tabs()[1].calendarName, "");
}

// An interval that is missing, zero or not a number is read as 5 minutes. That 5 must not find its
// way into the files when the same values are stored back, so "ten" stays "ten" until the user
// changes something.
TEST_F(SyncAccountSettings, WithoutAnAccountNothingIsAddedToTheFiles) {
    const struct {
        const char* name;
        QByteArray configuration;
        int interval;
    } cases[] = {
        {"no account", "<Data><Configuration/></Data>\r\n", 5},
        {"an interval of no minutes",
         "<Data><Configuration><Sync><Interval>0</Interval></Sync>"
         "</Configuration></Data>\r\n",
         5},
        {"an interval that is no number",
         "<Data><Configuration><Sync><Interval>ten</Interval>"
         "</Sync></Configuration></Data>\r\n",
         5},
    };
    const QByteArray tasks = "<ToDoData><TaskData/><Categories/><Tabs><ATab><Title>Work</Title>"
                             "</ATab></Tabs></ToDoData>\r\n";
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        LoadFiles(test.configuration, tasks);
        // Taken from the loaded documents and not from the text above, so that only a change made
        // by Store can make a difference, not the way the text is laid out.
        const std::string configuration = files.Configuration().SaveToText();
        const std::string before = files.Tasks().SaveToText();
        EXPECT_EQ(settings.Account().interval, test.interval);
        EXPECT_FALSE(settings.PasswordStored());
        EXPECT_FALSE(settings.Store(settings.Account(), settings.Tabs(), QString()));
        EXPECT_EQ(files.Configuration().SaveToText(), configuration);
        EXPECT_EQ(files.Tasks().SaveToText(), before);
    }
}

TEST_F(SyncAccountSettings, OkWritesWhatChangedAndALaterStartReadsIt) {
    const std::string untouched = files.Configuration().SaveToText();
    EXPECT_FALSE(settings.Store(settings.Account(), settings.Tabs(), QString()));
    EXPECT_EQ(files.Configuration().SaveToText(), untouched) << "nothing written";

    // Each case edits one field, so a field that Store forgot to compare or to write fails under
    // its own name. The edits add up, as the settings are loaded again after each case: "no
    // certificate" clears the "cd34" that the case before it stored.
    const struct {
        const char* name;
        void (*edit)(TSyncAccount&);
    } cases[] = {
        {"server",
         [](TSyncAccount& a) {
             a.server = "https://other.example.com/dav/";
         }},
        {"user",
         [](TSyncAccount& a) {
             a.user = "bob";
         }},
        {"interval",
         [](TSyncAccount& a) {
             a.interval = 90;
         }},
        {"certificate",
         [](TSyncAccount& a) {
             a.certificate = "cd34";
         }},
        {"no certificate",
         [](TSyncAccount& a) {
             a.certificate.clear();
         }},
        {"plain http",
         [](TSyncAccount& a) {
             a.plainHttpAccepted = false;
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TSyncAccount account = settings.Account();
        test.edit(account);
        EXPECT_TRUE(settings.Store(account, settings.Tabs(), QString()));
        const std::unique_ptr<TDataFiles> saved = Saved(); // the binding reads its tree
        const TXMLSyncType sync = saved->Settings().Sync();
        EXPECT_EQ(sync.Server(), account.server);
        EXPECT_EQ(sync.User(), account.user);
        EXPECT_EQ(sync.Interval(), account.interval);
        EXPECT_EQ(sync.Certificate().toLatin1(), account.certificate);
        EXPECT_EQ(sync.PlainHttpAccepted(), account.plainHttpAccepted);
        settings.Load();
        EXPECT_FALSE(settings.Store(account, settings.Tabs(), QString())) << "stored already";
    }
}

TEST_F(SyncAccountSettings, ANewAccountKeepsItsIntervalAsANumber) {
    LoadFiles("<Data><Configuration/></Data>\r\n", kTasks);
    TSyncAccount account = settings.Account();
    account.server = QStringLiteral("https://dav.example.com/");
    account.user = QStringLiteral("ann");
    EXPECT_TRUE(settings.Store(account, settings.Tabs(), QString()));
    // The element's own text is read, because a default of 5 for a missing element would look the
    // same as a 5 that was written.
    EXPECT_EQ(files.Settings().Sync().Element().child("Interval").text().as_string(),
              std::string("5"))
        << "the default, written out";
}

TEST_F(SyncAccountSettings, ATabsNewCalendarStartsAFirstSyncAndItsNameAloneDoesNot) {
    std::vector<TTabCalendar> tabs = settings.Tabs();
    tabs[0].calendarName = QStringLiteral("Work and calls");
    // False does not mean that nothing was written: the new name is in the saved file, but the
    // link stays and no first sync is due.
    EXPECT_FALSE(settings.Store(settings.Account(), tabs, QString())) << "only a name changed";
    EXPECT_EQ(Saved()->Tasks().ToDoData().Tabs().ATab(0).CalendarName(), "Work and calls");
    EXPECT_EQ(files.Tasks().ToDoData().Tabs().ATab(0).CalendarLink(), "link-1") << "no new start";

    // Tab 0 gets a calendar that is new to it, and tab 1 takes over the one tab 0 had. Both need a
    // link, and the two must differ.
    tabs[0] = {QStringLiteral("Work"), kGarden, QStringLiteral("Garden")};
    tabs[1] = {QStringLiteral("Home"), kWork, QStringLiteral("Work & calls")};
    EXPECT_TRUE(settings.Store(settings.Account(), tabs, QString()));
    const auto saved = Saved();
    const TXMLTabsType stored = saved->Tasks().ToDoData().Tabs();
    EXPECT_EQ(stored.ATab(0).Calendar(), kGarden);
    EXPECT_EQ(stored.ATab(0).CalendarName(), "Garden");
    EXPECT_EQ(stored.ATab(1).Calendar(), kWork);
    EXPECT_EQ(stored.ATab(1).CalendarName(), "Work & calls");
    EXPECT_NE(stored.ATab(0).CalendarLink(), "link-1") << "a calendar moved starts afresh";
    EXPECT_FALSE(stored.ATab(1).CalendarLink().isEmpty());
    EXPECT_NE(stored.ATab(0).CalendarLink(), stored.ATab(1).CalendarLink());
}

TEST_F(SyncAccountSettings, ThePasswordLivesInTheStoreUnderItsAccountOnly) {
    const QString server = settings.Account().server;
    TSyncAccount account = settings.Account();
    EXPECT_TRUE(settings.Store(account, settings.Tabs(), QStringLiteral("first")))
        << "a new password is a change";
    EXPECT_EQ(StoredPassword(server, "ann"), "first");
    EXPECT_FALSE(folder.Read("Data.xml").contains("first")) << "never in a file";
    // Called for its saving alone; what it returns is dropped.
    Saved();
    EXPECT_FALSE(folder.Read("Data.xml").contains("first"));
    EXPECT_FALSE(folder.Read("Tasks.xml").contains("first"));

    settings.Load();
    QSignalSpy read(&settings, &TSyncAccountSettings::passwordRead);
    settings.ReadPassword();
    // The request returns before the answer is there, so the flag stays set until the signal has
    // come.
    EXPECT_TRUE(settings.ReadingPassword());
    ASSERT_TRUE(read.wait(2000));
    EXPECT_EQ(read.first().value(0).toString(), "first");
    EXPECT_EQ(read.first().value(1).toString(), "");
    EXPECT_FALSE(settings.ReadingPassword());

    // Passwords are kept by server and user together. A changed user therefore means a new entry
    // for bob and the removal of ann's.
    account.user = QStringLiteral("bob");
    EXPECT_TRUE(settings.Store(account, settings.Tabs(), QStringLiteral("second")));
    EXPECT_EQ(StoredPassword(server, "bob"), "second");
    EXPECT_EQ(StoredPassword(server, "ann"), TSecretStore::NothingStoredError())
        << "the account named otherwise leaves no password behind";

    settings.Load();
    EXPECT_TRUE(settings.Store(TSyncAccount{}, {}, QString())) << "the account removed";
    EXPECT_EQ(StoredPassword(server, "bob"), TSecretStore::NothingStoredError());
}

// Nothing is in the store, so a reading that runs to its end gives an error. The first one is
// stopped and must stay silent for 200 ms, leaving PasswordStored true; only the second, which is
// heard, turns it false. The spy's first entry is therefore the second reading's.
TEST_F(SyncAccountSettings, AReadingThatFailsOrWasStoppedIsToldOnlyWhenItCounts) {
    QSignalSpy read(&settings, &TSyncAccountSettings::passwordRead);
    settings.ReadPassword();
    settings.StopReadingPassword();
    EXPECT_FALSE(read.wait(200)) << "the page stopped waiting for it";
    EXPECT_TRUE(settings.PasswordStored());

    settings.ReadPassword();
    ASSERT_TRUE(read.wait(2000));
    EXPECT_EQ(read.first().value(1).toString(), TSecretStore::NothingStoredError());
    EXPECT_FALSE(settings.PasswordStored()) << "the user types it next time";
}

TEST_F(SyncAccountSettings, APasswordTheStoreDidNotKeepIsReported) {
    TRefusingSecretStore refusing;
    TSyncAccountSettings refused(files, refusing);
    refused.Load();
    QSignalSpy notKept(&refused, &TSyncAccountSettings::passwordNotKept);
    // Store returns true although the password is refused: the refusal comes afterwards, through
    // the signal.
    EXPECT_TRUE(refused.Store(refused.Account(), refused.Tabs(), QStringLiteral("typed")));
    ASSERT_TRUE(notKept.wait(2000));
    EXPECT_EQ(notKept.first().first().toString(),
              "The password of ann could not be kept in the secret store: " +
                  TRefusingSecretStore::kRefusal);
}

TEST(SyncServerAddress, IsHttpsWhereTheUserTypedNoScheme) {
    const std::pair<const char*, const char*> cases[] = {
        {"dav.example.com", "https://dav.example.com"},
        {"  dav.example.com/cal/ ", "https://dav.example.com/cal/"},
        {"http://127.0.0.1:5232/", "http://127.0.0.1:5232/"},
        {"", ""},
    };
    for (const auto& [typed, address] : cases)
        EXPECT_EQ(TSyncAccountSettings::ServerAddress(typed), address) << typed;
}

} // namespace
