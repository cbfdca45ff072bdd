/*
 * Drives the sync page of the options through its real widgets, which are found by object name and
 * worked with mouse and key events. A test that needs a server starts one, fills it through a
 * second client, shows the page, types the account, presses the button that finds calendars and
 * waits until the page is no longer busy. Choices stay in the page until Store writes them to the
 * documents in memory and the password to the store of secrets, and the tests read both directly.
 * Each call of Show builds a new page over the same documents and secrets, as if the options were
 * opened again.
 */
#include "ui/dialogs/SyncPage.h"

#include "../../sync/RadicaleServer.h"
#include "data/DataFiles.h"
#include "support/ComboKeys.h"
#include "support/ManualClock.h"
#include "support/RefusingSecretStore.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestFiles.h"
#include "sync/SyncStatus.h"
#include "system/null/NullServices.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The "Sync" page on its own, typed into and clicked as a user would,
// against a real Radicale on 127.0.0.1 with python3-caldav as another
// client.

namespace {

// There is no Sync element, so the page starts without an account.
constexpr std::string_view kConfiguration = "<Data><Configuration/></Data>";

// The titles are chosen for what a label could do wrong with them: an ampersand could become a
// mnemonic, "<b>" could be taken for markup, and an empty title leaves nothing to read out. The
// two tasks are there to show that removing the account loses none.
constexpr std::string_view kTasks =
    "<ToDoData><TaskData>"
    "<ToDo><Tab>0</Tab><Subject>Report</Subject></ToDo>"
    "<ToDo><Tab>1</Tab><Subject>Lawn</Subject></ToDo>"
    "</TaskData><Categories/><Tabs>"
    "<ATab><Title>Work &amp; calls</Title><Color>1</Color></ATab>"
    "<ATab><Title>&lt;b&gt;Home&lt;/b&gt;</Title><Color>1</Color></ATab>"
    "<ATab><Title/><Color>1</Color></ATab>"
    "</Tabs></ToDoData>";

const QString kPassword = QString::fromLatin1(TRadicaleServer::kPassword);
const QString kUser = QString::fromLatin1(TRadicaleServer::kUser);

// Every collection may be read; only the principal may be written, so a
// new calendar is refused.
const QByteArray kNoNewCalendars = "[principal]\nuser: .+\ncollection: {user}\npermissions: RW\n"
                                   "[others]\nuser: .+\ncollection: .*\npermissions: rR\n";

class SyncPage : public ::testing::Test {
protected:
    // The documents are filled from text in memory, so no data file has to exist in the folder.
    SyncPage() {
        files.Configuration().LoadFromText(kConfiguration);
        files.Tasks().LoadFromText(kTasks);
    }

    // Skipping here skips the whole test, and this holds for each test of the fixture, also for
    // those that start no server.
    void SetUp() override {
        if (!TRadicaleServer::Available())
            GTEST_SKIP() << "Radicale or python3-caldav is not installed";
    }

    // Shows the page as the options show it: loaded from the documents.
    void Show() {
        // The new page is built before the old one is deleted. Pointers to controls of the old
        // page are invalid afterwards and have to be looked up again.
        page = std::make_unique<TSyncPage>(files, secrets);
        // The width counts: ShowsWhole measures whether a calendar's name fits into its box at
        // this size.
        page->resize(346, 300);
        page->Load();
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    // Finds a control of the current page by type and object name. A name that matches nothing is
    // reported here, so the failure tells which control was missing.
    template <class Widget> Widget* Control(const char* name) const {
        auto* control = page->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Edit(const char* name) const { return Control<QLineEdit>(name); }
    QString Message() const { return Control<QLabel>("SyncMessageLabel")->text(); }
    // The lists are numbered like the tabs, from 0, so the first tab's is "TabCalendarCombo0".
    QComboBox* Choice(int tab) const {
        return Control<QComboBox>(QStringLiteral("TabCalendarCombo%1").arg(tab).toLatin1());
    }
    QStringList ChoiceTexts(int tab) const {
        QStringList texts;
        for (int i = 0; i < Choice(tab)->count(); ++i)
            texts << Choice(tab)->itemText(i);
        return texts;
    }

    // Replaces the whole text of a field. Selecting and deleting first is needed for an empty
    // text, where no key would follow to overwrite the selection: Type with "" leaves the field
    // empty.
    void Type(const char* field, const QString& text) {
        QLineEdit* edit = Edit(field);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void TypeAccount(const QUrl& root, const QString& password = kPassword) {
        Type("SyncServerEdit", root.toString());
        Type("SyncUserEdit", kUser);
        Type("SyncPasswordEdit", password);
    }
    void Click(const char* button) {
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    }
    // Presses the button and waits up to 20 seconds for the page to finish. If the page is not
    // busy after the click, the wait ends at once. A timeout leaves only this helper, and the
    // calling test goes on.
    void FindCalendars() {
        Click("FindCalendarsButton");
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->Busy(); }, 20000)) << "still busy";
    }
    // Picks a choice of a tab's list with the arrow keys, as a user does.
    void Choose(int tab, const QString& text) {
        // Checked first, so that a choice the list does not offer fails with its name before any
        // key is pressed.
        ASSERT_TRUE(ChoiceTexts(tab).contains(text)) << text.toStdString();
        ChooseWithArrowKeys(Choice(tab), text);
        // Picking the entry for a new calendar makes the page ask the server, so the outcome is
        // there only once the page is idle again.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->Busy(); }, 20000)) << "still busy";
    }
    // The list's current choice fits in the box at the page's width.
    static bool ShowsWhole(QComboBox* box) {
        // The style is asked for the part of the box that holds the text, without the frame and
        // the arrow, and the width of the text is compared with that. Filling the option from the
        // box gives the style its present size and state.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = box->currentText();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                         QStyle::SC_ComboBoxEditField, box);
        return box->fontMetrics().horizontalAdvance(box->currentText()) <= field.width();
    }
    // This binding and the one below work on the live document: a value set through them is what
    // the next page loads, and what Store writes can be read through them at once.
    TXMLSyncType Sync() { return files.Settings().Sync(); }
    TXMLATabType Tab(int index) { return files.Tasks().ToDoData().Tabs().ATab(index); }
    // The stored password of the account, or the store's error.
    QString StoredPassword(const QString& server, const QString& user = kUser) {
        // The spy has to exist before the request, or an early answer would be lost.
        QSignalSpy read(&secrets, &TSecretStore::passwordRead);
        secrets.ReadPassword({server, user});
        EXPECT_TRUE(read.wait(2000));
        const QString error = read.value(0).value(2).toString();
        return error.isEmpty() ? read.value(0).value(1).toString() : error;
    }
    // Asks the server through the other client, so the result does not depend on what the page
    // believes. Each line of the answer is an address, a tab and a name; lines without exactly two
    // parts, such as the empty one after the last line break, are passed over. The map goes from
    // address to name.
    static QMap<QString, QString> CalendarsOnServer(const TRadicaleServer& server) {
        QMap<QString, QString> names;
        const QList<QByteArray> lines = RunPeer(server, {"calendars"}).split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 2)
                names.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
        }
        return names;
    }

    // The page is declared last and so is destroyed first, while the files, the secrets and the
    // message boxes it works with still exist.
    TManualClock clock;
    TTestFolder folder;
    TDataFiles files{TDataPaths::InFolder(folder.Root()), clock};
    TSessionSecretStore secrets;
    TScriptedMessageBoxes boxes;
    std::unique_ptr<TSyncPage> page;
};

TEST_F(SyncPage, FindsTheTaskCalendarsAndNotTheOnesForEventsOnly) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores", "VTODO"});
    RunPeer(server, {"mkcal", "mixed", "VTODO,VEVENT"});
    RunPeer(server, {"mkcal", "meetings", "VEVENT"});
    Show();
    EXPECT_EQ(ChoiceTexts(0), QStringList{TSyncPage::kNotSynced}) << "nothing found yet";
    QStringList titles;
    // A label with a buddy would swallow the ampersand, and one that is not plain text would draw
    // "<b>Home</b>" in bold. Either is added to the title as a note, so a failure says which of
    // the two went wrong.
    for (const QLabel* label : Control<QWidget>("TabCalendars")->findChildren<QLabel*>())
        titles << label->text() + (label->buddy() ? " (with a mnemonic)" : "") +
                      (label->textFormat() == Qt::PlainText ? "" : " (as markup)");
    EXPECT_EQ(titles, (QStringList{"Work & calls", "<b>Home</b>", ""})) << "as typed";
    // Read by the tab it belongs to, and then by its choice, on Linux too,
    // where Qt reads a combo box by its choice alone.
    const std::pair<int, const char*> names[] = {{0, "Calendar of the tab Work & calls"},
                                                 {1, "Calendar of the tab <b>Home</b>"},
                                                 {2, "Calendar of the tab Untitled tab"}};
    // The third tab has an empty title, and its list is called "Untitled tab" so that a screen
    // reader still has something to say.
    for (const auto& [tab, name] : names) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Choice(tab));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::ComboBox);
        EXPECT_EQ(list->text(QAccessible::Name), name);
        EXPECT_EQ(list->text(QAccessible::Value), TSyncPage::kNotSynced);
        EXPECT_EQ(Choice(tab)->view()->accessibleName(), name);
        ASSERT_EQ(list->childCount(), 1) << "its list of choices";
        EXPECT_EQ(list->child(0)->object(), Choice(tab)->view());
        EXPECT_TRUE(list->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }
    TypeAccount(server.Root());
    FindCalendars();
    EXPECT_EQ(Message(), "Connected. Found 2 task calendars.");
    // "meetings" takes events only and is left out, which makes the count 2. The choices begin
    // with "not synced", so "chores" is at index 1, where its tooltip is read.
    for (int tab : {0, 1}) {
        EXPECT_EQ(ChoiceTexts(tab),
                  (QStringList{TSyncPage::kNotSynced, "chores", "mixed", TSyncPage::kNewCalendar}));
        EXPECT_EQ(Choice(tab)->itemData(1, Qt::ToolTipRole).toString(),
                  server.CalendarUrl("chores").toString())
            << "the address as tooltip";
    }
}

// The page shows an interval of 5 that the document does not hold. Showing it must not count as a
// change, or opening the options and pressing OK would add elements to the files.
TEST_F(SyncPage, AnUntouchedPageLeavesBothDocumentsAsTheyWere) {
    const std::string configuration = files.Configuration().SaveToText();
    const std::string tasks = files.Tasks().SaveToText();
    Show();
    EXPECT_EQ(Control<QSpinBox>("SyncIntervalEdit")->value(), 5) << "the default";
    EXPECT_FALSE(page->Store());
    EXPECT_EQ(files.Configuration().SaveToText(), configuration);
    EXPECT_EQ(files.Tasks().SaveToText(), tasks);
}

TEST_F(SyncPage, AConnectionThatFailsSaysWhyInPlainText) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    struct TCase {
        const char* name;
        QString address;
        QString password;
        QString message; // the start of the text shown
    };
    // Nothing is expected to listen on this port. The reason shown depends on the system, so its
    // case below expects an empty start, which any text matches, and only the check for an empty
    // message counts.
    const QUrl stopped(QStringLiteral("http://127.0.0.1:1/"));
    const TCase cases[] = {
        {"wrong password", server.Root().toString(), QStringLiteral("wrong"),
         QStringLiteral("The server refused the user name or the password.")},
        {"no address", QString(), kPassword, QStringLiteral("Type the address of the server.")},
        {"no server there", stopped.toString(), kPassword, QStringLiteral("")},
        {"not http", QStringLiteral("ftp://127.0.0.1/"), kPassword,
         QStringLiteral("The server address must start with https://")},
        {"no password", server.Root().toString(), QString(), QStringLiteral("Type the password.")},
    };
    Show();
    // All cases run on one page, so each also shows that the page can be used again after the
    // failure before it. The store of secrets is empty throughout, which is why a missing password
    // has to be typed.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        Type("SyncServerEdit", test.address);
        Type("SyncUserEdit", kUser);
        Type("SyncPasswordEdit", test.password);
        FindCalendars();
        EXPECT_FALSE(Message().isEmpty());
        EXPECT_TRUE(Message().startsWith(test.message)) << Message().toStdString();
        EXPECT_TRUE(page->Calendars().isEmpty());
        EXPECT_EQ(Control<QLabel>("SyncMessageLabel")->textFormat(), Qt::PlainText);
        EXPECT_TRUE(Control<QPushButton>("FindCalendarsButton")->isEnabled());
    }
}

TEST_F(SyncPage, ANewCalendarIsMadeOnTheServerForTheTabAndOkKeepsItsAddress) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    Show();
    TypeAccount(server.Root());
    FindCalendars();
    EXPECT_TRUE(Message().startsWith("Connected. The server holds no task calendar yet"))
        << Message().toStdString();
    // The calendar is made on the server as soon as it is picked, not on OK. Only its address in
    // the tab's settings waits for Store.
    Choose(1, TSyncPage::kNewCalendar);
    const QMap<QString, QString> made = CalendarsOnServer(server);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first(), "<b>Home</b>") << "named after the tab";
    EXPECT_EQ(Choice(1)->currentText(), "<b>Home</b>");
    EXPECT_TRUE(ChoiceTexts(0).contains("<b>Home</b>")) << "the other tabs list it";
    // Tab 0 is offered the calendar that tab 1 has just taken. Picking it is turned back with a
    // message, and the list returns to "not synced".
    Choose(0, "<b>Home</b>");
    EXPECT_EQ(Choice(0)->currentText(), TSyncPage::kNotSynced) << "a calendar syncs one tab";
    EXPECT_EQ(Message(), "The calendar \"<b>Home</b>\" is already synced with the tab "
                         "\"<b>Home</b>\". A calendar syncs with one tab; choose another, "
                         "or a new one.");
    EXPECT_EQ(Tab(1).Calendar(), "") << "stored only on OK";

    EXPECT_TRUE(page->Store());
    // Only the paths are compared, as one address comes from the page and the other from the
    // second client, and the rest of the address may be written differently.
    EXPECT_EQ(QUrl(Tab(1).Calendar()).path(), QUrl(made.firstKey()).path());
    EXPECT_EQ(Tab(1).CalendarName(), "<b>Home</b>") << "kept beside its address";
    EXPECT_EQ(Tab(0).Calendar(), "");
    EXPECT_EQ(Sync().Server(), server.Root().toString());
    EXPECT_EQ(Sync().User(), kUser);
    EXPECT_EQ(StoredPassword(Sync().Server()), kPassword);
    EXPECT_FALSE(page->Store()) << "nothing changed the second time";
}

TEST_F(SyncPage, AServerThatRefusesNewCalendarsSaysSo) {
    TRadicaleServer server(false, kNoNewCalendars);
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    Show();
    TypeAccount(server.Root());
    FindCalendars();
    // Connecting has to work first, so that the refusal below can only come from making the
    // calendar.
    ASSERT_TRUE(Message().startsWith("Connected.")) << Message().toStdString();
    Choose(0, TSyncPage::kNewCalendar);
    EXPECT_EQ(Message(), "this server does not let Tasklume create calendars");
    EXPECT_EQ(Choice(0)->currentText(), TSyncPage::kNotSynced) << "back to the choice before";
    EXPECT_TRUE(CalendarsOnServer(server).isEmpty());
}

TEST_F(SyncPage, ACertificateTheSystemDoesNotVouchForIsShownAndTrustedByItsFingerprint) {
    TRadicaleServer server(true);
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores"});
    Show();
    TypeAccount(server.Root());
    FindCalendars();
    EXPECT_TRUE(page->Calendars().isEmpty()) << "refused";
    auto* fingerprint = Control<QLabel>("CertificateLabel");
    ASSERT_TRUE(fingerprint->isVisible());
    // The label may group the digits with spaces and use capitals to be easier to read; both are
    // undone before comparing with the server's own fingerprint.
    EXPECT_EQ(fingerprint->text().remove(' ').toLower().toLatin1(),
              server.CertificateFingerprint());
    EXPECT_TRUE(Control<QPushButton>("TrustCertificateButton")->isVisible());

    // Trusting the certificate also connects again, so the calendars are found without a second
    // press of the other button.
    Click("TrustCertificateButton");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->Busy(); }, 20000));
    EXPECT_EQ(Message(), "Connected. Found 1 task calendar.");
    EXPECT_FALSE(fingerprint->isVisible());
    // Until here the trust lives in the page alone; Store is what puts the fingerprint into the
    // document.
    page->Store();
    EXPECT_EQ(Sync().Certificate().toLatin1(), server.CertificateFingerprint());

    // Another address forgets the trust given to this one.
    Show();
    // The server is the same one under another name. The changed text of the address is enough to
    // drop the fingerprint.
    Type("SyncServerEdit", server.Root().toString().replace("127.0.0.1", "localhost"));
    page->Store();
    EXPECT_EQ(Sync().Certificate(), "");
}

TEST_F(SyncPage, PlainHttpToAnotherComputerAsksFirstAndHttpsIsNeverGivenUp) {
    Show();
    struct TCase {
        const char* name;
        QString address;
        TMessageBoxes::Answer answer; // when asked
        bool asked;
        bool accepted;
    };
    // The order matters, as each page loads what the case before it stored. "https" follows
    // "accepted" and must end with the consent withdrawn, so the consent does not outlive the
    // plain address it was given for. Plain HTTP to the computer itself needs no question.
    const TCase cases[] = {
        {"declined", "http://tasklume.invalid/", TMessageBoxes::Answer::No, true, false},
        {"accepted", "http://tasklume.invalid/", TMessageBoxes::Answer::Yes, true, true},
        {"https", "https://tasklume.invalid/", TMessageBoxes::Answer::Yes, false, false},
        {"loopback", "http://127.0.0.1:1/", TMessageBoxes::Answer::Yes, false, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.name);
        const qsizetype before = boxes.shown().size();
        // An answer is queued only where a question is due, so none is left over for a later case.
        if (test.asked)
            boxes.Queue(test.answer);
        TypeAccount(QUrl(test.address));
        // A plain click, not FindCalendars, because the page is looked at while it may still be
        // connecting: being busy right after the question is the sign that the consent was taken.
        Click("FindCalendarsButton");
        const bool asked = boxes.shown().size() > before;
        EXPECT_EQ(asked, test.asked);
        if (asked) {
            EXPECT_TRUE(boxes.shown().last().text.contains("travel readable"));
            EXPECT_EQ(page->Busy(), test.accepted) << "connects only when accepted";
        }
        page->Store();
        EXPECT_EQ(Sync().PlainHttpAccepted(), test.accepted);
        // A new page for the next case, which also ends whatever connection this one still has
        // open.
        Show();
    }
}

TEST_F(SyncPage, APasswordIsKeptOnlyInTheSecretStoreAndReadFromItToConnect) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores"});
    Show();
    EXPECT_TRUE(Control<QLabel>("NoSecretStoreLabel")->isVisible())
        << "the session store keeps it only until the program ends";
    TypeAccount(server.Root());
    page->Store();
    const QString address = server.Root().toString();
    EXPECT_EQ(StoredPassword(address), kPassword);

    // The reopened page leaves the password field empty and hints at the stored password through
    // the placeholder. Connecting with the field untouched reads the password from the store.
    Show();
    EXPECT_EQ(Edit("SyncPasswordEdit")->text(), "") << "never read into the field";
    EXPECT_FALSE(Edit("SyncPasswordEdit")->placeholderText().isEmpty());
    QSignalSpy written(&secrets, &TSecretStore::passwordWritten);
    FindCalendars();
    EXPECT_EQ(Message(), "Connected. Found 1 task calendar.") << "with the stored password";
    EXPECT_FALSE(page->Store());
    // The store answers by signal, so a write that was started by mistake is given a moment to
    // show up before the count is checked.
    QTest::qWait(20);
    EXPECT_EQ(written.size(), 0) << "nothing new typed, nothing written";

    // The stored password is never sent to another server or user typed
    // since: a mistyped address must not receive it.
    for (const auto& [field, text] :
         {std::pair{"SyncServerEdit", "http://127.0.0.1:9/"}, std::pair{"SyncUserEdit", "other"}}) {
        // Each round starts from a fresh page, so only the one field differs from the stored
        // account. The other address is on this computer too, so the question about plain HTTP
        // does not get in the way.
        Show();
        Type(field, text);
        QSignalSpy read(&secrets, &TSecretStore::passwordRead);
        FindCalendars();
        EXPECT_EQ(Message(), "Type the password.") << field;
        QTest::qWait(20);
        EXPECT_EQ(read.size(), 0) << field << ": the store is not even read";
    }

    Show();
    Type("SyncUserEdit", "other");
    EXPECT_TRUE(Edit("SyncPasswordEdit")->placeholderText().isEmpty())
        << "the stored one belongs to the other user";
    // Storing under the new user writes one entry and removes the other, as the store keeps
    // passwords by server and user.
    Type("SyncPasswordEdit", "new one");
    EXPECT_TRUE(page->Store());
    EXPECT_EQ(StoredPassword(address, "other"), "new one");
    EXPECT_EQ(StoredPassword(address), "No password is stored for this account.")
        << "the old account's password does not stay behind";
}

TEST_F(SyncPage, RemovingTheAccountKeepsEveryTaskAndForgetsThePassword) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores"});
    Show();
    TypeAccount(server.Root());
    FindCalendars();
    Choose(0, "chores");
    // This pick is turned back, since "chores" already belongs to tab 0. Only tab 0 gets an
    // address from the Store that follows.
    Choose(1, "chores");
    page->Store();
    ASSERT_FALSE(Tab(0).Calendar().isEmpty());
    // Put straight into the document, so that the removal has a fingerprint to clear although this
    // server needed none.
    Sync().SetCertificate("ab12");
    files.Tasks().ToDoData().TaskData().ToDo(0).SetUid("uid-1");

    Show();
    boxes.Queue(TMessageBoxes::Answer::No);
    Click("RemoveAccountButton");
    ASSERT_EQ(boxes.shown().size(), 1);
    const TScriptedMessageBoxes::Shown asked = boxes.shown().first();
    EXPECT_EQ(asked.caption, "Confirm");
    EXPECT_EQ(asked.icon, TMessageBoxes::Icon::Question);
    EXPECT_EQ(asked.buttons, TMessageBoxes::Buttons::YesNo);
    EXPECT_EQ(asked.text, TSyncPage::kRemoveAccountQuestion);
    EXPECT_EQ(Edit("SyncServerEdit")->text(), server.Root().toString()) << "No keeps it all";
    // The reopened page has not asked the server, so the list holds just "not synced" and the
    // tab's own calendar.
    EXPECT_EQ(ChoiceTexts(0).size(), 2) << "and the tab's calendar";
    EXPECT_FALSE(page->Store());

    Show();
    boxes.Queue(TMessageBoxes::Answer::Yes);
    // Yes empties the fields and the lists at once, but the documents and the password are cleared
    // only by the Store below.
    Click("RemoveAccountButton");
    EXPECT_EQ(Edit("SyncServerEdit")->text(), "");
    EXPECT_EQ(ChoiceTexts(0), QStringList{TSyncPage::kNotSynced});
    EXPECT_TRUE(page->Store());
    EXPECT_EQ(Sync().Server(), "");
    EXPECT_EQ(Sync().User(), "");
    EXPECT_EQ(Sync().Certificate(), "");
    EXPECT_EQ(Tab(0).Calendar(), "");
    EXPECT_EQ(Tab(0).CalendarName(), "") << "the name goes with the calendar";
    EXPECT_EQ(Tab(1).Calendar(), "");
    const TXMLTaskDataType tasks = files.Tasks().ToDoData().TaskData();
    ASSERT_EQ(tasks.Count(), 2) << "every task stays";
    EXPECT_EQ(tasks.ToDo(0).Subject(), "Report");
    EXPECT_EQ(tasks.ToDo(1).Subject(), "Lawn");
    EXPECT_EQ(StoredPassword(server.Root().toString()), "No password is stored for this account.");
}

TEST_F(SyncPage, TheLastSyncAndAnUntrustedCertificateFromTheSyncAreShown) {
    Show();
    // The status comes from a run of the sync and not from a connection made by the page. The page
    // has to offer the certificate for trust all the same, and to show the markup in the failure
    // as the characters it is made of.
    TSyncStatus status;
    status.configured = true;
    status.lastSuccess = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    status.lastFailure = QStringLiteral("<i>server not reachable</i>");
    status.untrustedCertificate = QByteArray(64, 'a');
    page->ShowStatus(status);
    auto* last = Control<QLabel>("LastSyncLabel");
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->textFormat(), Qt::PlainText);
    EXPECT_TRUE(last->text().contains("The last sync failed: <i>server not reachable</i>"));
    EXPECT_TRUE(Control<QPushButton>("TrustCertificateButton")->isVisible());
    EXPECT_EQ(Control<QLabel>("CertificateLabel")->text().remove(' ').toLower(), QString(64, 'a'));
}

// "The last sync failed: ... 401" no longer holds once the page connected
// with the account; it holds again when a later run of the sync fails.
TEST_F(SyncPage, AFailureGoesOnceAConnectionOrARunHasWorked) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores"});
    Show();
    auto* last = Control<QLabel>("LastSyncLabel");
    TSyncStatus failed;
    failed.configured = true;
    failed.lastSuccess = QDateTime(QDate(2026, 12, 16), QTime(9, 0));
    failed.lastFailure = QStringLiteral("The server answered 401 Unauthorized.");
    page->ShowStatus(failed);
    EXPECT_TRUE(last->text().contains("The last sync failed: The server answered 401"));

    // An attempt with a wrong password proves nothing about the account, so the old failure has to
    // stay in view.
    TypeAccount(server.Root(), QStringLiteral("wrong"));
    FindCalendars();
    EXPECT_TRUE(last->text().contains("The last sync failed")) << "nothing worked yet";
    TypeAccount(server.Root());
    FindCalendars();
    ASSERT_EQ(Message(), "Connected. Found 1 task calendar.");
    EXPECT_FALSE(last->text().contains("failed")) << last->text().toStdString();
    EXPECT_TRUE(last->text().startsWith("Last synced ")) << "the last success stays";

    // Still carries the text of the failure, so it is the running flag that makes the page leave
    // it out.
    TSyncStatus running = failed;
    running.running = true;
    page->ShowStatus(running);
    EXPECT_FALSE(last->text().contains("failed")) << "while a run goes on";
    // The same status as at the start, but a run has gone by since. It therefore counts as a new
    // failure and is shown, although the page has connected in between.
    page->ShowStatus(failed);
    EXPECT_TRUE(last->text().contains("The last sync failed")) << "a later run failed again";

    Show(); // a page of its own, as the options opened again
    last = Control<QLabel>("LastSyncLabel");
    TSyncStatus worked;
    worked.configured = true;
    worked.lastSuccess = QDateTime(QDate(2026, 12, 16), QTime(9, 5));
    page->ShowStatus(worked);
    EXPECT_FALSE(last->text().contains("failed")) << "a run that worked";
}

// Reopened, the options name each tab's calendar before any connection:
// by the name kept beside its address, or, in a file from before names
// were kept, by something readable from the address.
TEST_F(SyncPage, ReopenedTheOptionsNameEachTabsCalendarBeforeAskingTheServer) {
    // A kept name wins. Without one, the last part of the address is decoded, so "house%20work"
    // reads "house work". Where that part looks generated, like the two made of hex digits here,
    // the server's name is shown instead.
    const struct {
        const char* name;
        const char* calendarElements;
        const char* shown;
    } cases[] = {
        {"with its name",
         "<Calendar>https://dav.example.com/u/3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b/</Calendar>"
         "<CalendarName>Chores &amp; errands</CalendarName>",
         "Chores & errands"},
        {"only a readable address", "<Calendar>https://dav.example.com/u/house%20work/</Calendar>",
         "house work"},
        {"only a generated address",
         "<Calendar>https://dav.example.com/u/3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b/</Calendar>",
         "Calendar on dav.example.com"},
        {"only an address of hex digits",
         "<Calendar>https://dav.example.com/u/0123456789abcdef0123/</Calendar>",
         "Calendar on dav.example.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray tasks(kTasks.data(), qsizetype(kTasks.size()));
        // The elements go into the first tab only, which is found by its title; the other two tabs
        // stay without a calendar.
        tasks.replace("<ATab><Title>Work &amp; calls</Title><Color>1</Color>",
                      QByteArray("<ATab><Title>Work &amp; calls</Title><Color>1</Color>") +
                          c.calendarElements);
        files.Tasks().LoadFromText(tasks.toStdString());
        // Taken after loading, so the comparison at the end sees only what the page did.
        const std::string before = files.Tasks().SaveToText();
        Show();
        EXPECT_EQ(Choice(0)->currentText(), c.shown);
        EXPECT_EQ(Choice(0)->toolTip(), files.Tasks().ToDoData().Tabs().ATab(0).Calendar())
            << "the whole address in the tooltip";
        EXPECT_TRUE(ShowsWhole(Choice(0))) << "never cut short";
        EXPECT_FALSE(page->Store());
        EXPECT_EQ(files.Tasks().SaveToText(), before) << "opened and closed, nothing added";
    }
}

// A file from before names were kept gains the name once the server
// has told it.
TEST_F(SyncPage, FindingTheCalendarsKeepsTheNameOfACalendarKnownOnlyByItsAddress) {
    TRadicaleServer server;
    ASSERT_TRUE(server.Started()) << server.Failure().toStdString();
    RunPeer(server, {"mkcal", "chores"});
    // Only the address is set, as in such a file. The choice itself does not change in this test,
    // yet Store has to write the name that was learned and leave the address alone.
    Tab(0).SetCalendar(server.CalendarUrl("chores").toString());
    Show();
    TypeAccount(server.Root());
    FindCalendars();
    EXPECT_EQ(Choice(0)->currentText(), "chores");
    page->Store();
    EXPECT_EQ(Tab(0).CalendarName(), "chores");
    EXPECT_EQ(Tab(0).Calendar(), server.CalendarUrl("chores").toString()) << "as it was";
}

} // namespace

namespace {

// Builds its own page because Show would hand it the session's store. The helpers for typing look
// in the fixture's page, so the fields are found and filled here directly; they are empty, so
// nothing has to be cleared first.
TEST_F(SyncPage, APasswordTheDesktopStoreDidNotKeepIsReported) {
    TRefusingSecretStore store;
    TSyncPage refused(files, store);
    refused.Load();
    refused.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&refused));
    EXPECT_FALSE(refused.findChild<QLabel*>("NoSecretStoreLabel")->isVisible())
        << "this desktop has a store";
    auto* server = refused.findChild<QLineEdit*>("SyncServerEdit");
    QTest::keyClicks(server, "https://dav.example.com/");
    QTest::keyClicks(refused.findChild<QLineEdit*>("SyncUserEdit"), kUser);
    QTest::keyClicks(refused.findChild<QLineEdit*>("SyncPasswordEdit"), "typed");
    EXPECT_TRUE(refused.Store());
    // Store has already returned true by then. The refusal arrives afterwards and is told in a
    // message box, so the test waits for that box.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !boxes.shown().isEmpty(); }));
    EXPECT_EQ(boxes.shown().first().text,
              "The password of tester could not be kept in the secret store: " +
                  TRefusingSecretStore::kRefusal);
}

} // namespace
