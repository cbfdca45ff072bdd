/*
 * Drives the update offer through whole runs of the program: a worker thread asks an HTTP server
 * on this machine for version data, and the offer turns a newer version into a question and a Yes
 * into an opened page. Each test sets the server's response and the settings, calls
 * StartUpdateCheck, then checks the request count and what the message boxes and shell recorded.
 */
#include "ui/main/UpdateOffer.h"

#include "data/DataFiles.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "support/RecordingShell.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestFiles.h"
#include "system/LiveUpdaterU.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kPatience = 30'000;

// Each LineN reaches the question followed by its own CR LF, so the empty Line2 stays as a blank
// line, and the comma and markup have to come through literally.
const QByteArray kNewerVersion = "[General]\r\nVersion=101\r\n[Description]\r\n"
                                 "Line1=Notes <b>pinned</b>\r\nLine2=\r\nLine3=Faster, smaller\r\n";

// The question exactly as the user is to see it, line breaks included.
const QString kOffer = "A new version of Tasklume is available.\n\r\n\r"
                       "New Features:\n\r"
                       "Notes <b>pinned</b>\r\n\r\nFaster, smaller\r\n"
                       "\n\r\n\r"
                       "Do you want to get the new version now?";

// One run of the program: its worker, the main window's offer, and the
// message boxes and browser that record what the user sees and opens.
struct TProgramRun {
    // The thread starts in the body, once all members are built; offer is declared last because it
    // is given updater and shell.
    explicit TProgramRun(TDataFiles& files) : offer(updater, files, shell) { updater.start(); }

    // Lets the worker finish its check and every report of it arrive.
    bool CheckOver() {
        const bool over = QTest::qWaitFor(
            [this] { return !updater.CheckRequested() || updater.isFinished(); }, kPatience);
        // qWaitFor returns without handling events when its condition already holds, so reports
        // the worker has queued could still be undelivered.
        QCoreApplication::processEvents();
        return over;
    }

    TLiveUpdater updater;
    TScriptedMessageBoxes boxes;
    TRecordingShell shell;
    TUpdateOffer offer;
};

// The configuration and the maker's site on 127.0.0.1.
class UpdateOffer : public ::testing::Test {
protected:
    UpdateOffer() { files.Configuration().LoadFromText("<Data><Configuration/></Data>"); }

    void Configure(bool checkForUpdates, const QString& webSite) {
        // The local is const and gone on return; the setters matter because they write through to
        // the configuration held by files.
        const TXMLConfigurationType settings = files.Settings();
        settings.SetCheckForUpdates(checkForUpdates);
        settings.SetWebSite(webSite);
    }

    TTestFolder folder;
    TManualClock clock;
    TDataFiles files{TDataPaths::InFolder(folder.Root()), clock};
    TLocalHttpServer site;
};

} // namespace

TEST_F(UpdateOffer, AsksNothingWithoutTheSettingOrASite) {
    site.Respond(200, kNewerVersion);
    struct Case {
        const char* name;
        bool checkForUpdates;
        QString webSite;
    };
    const Case cases[] = {
        {"checking switched off", false, site.Host()},
        {"no web site", true, ""},
        {"a web site that is no bare host", true, site.Host() + "/elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProgramRun run(files);
        Configure(c.checkForUpdates, c.webSite);
        run.offer.StartUpdateCheck();
        EXPECT_FALSE(run.updater.CheckRequested());
        run.offer.TheTimerTimer();
        EXPECT_TRUE(run.boxes.shown().isEmpty());
    }
    // The server had a newer version ready in every case, so a count of zero shows that nothing
    // was asked, not merely that nothing was shown.
    EXPECT_EQ(site.RequestCount(), 0);
}

TEST_F(UpdateOffer, TheRunningVersionIsNotOffered) {
    site.Respond(200, "[General]\r\nVersion=100\r\n[Description]\r\nLine1=Old\r\n");
    Configure(true, site.Host());
    TProgramRun run(files);
    run.offer.StartUpdateCheck();
    ASSERT_TRUE(run.CheckOver());
    // One request proves that the site was asked, so the silence comes from the version
    // comparison.
    EXPECT_EQ(site.RequestCount(), 1);
    run.offer.TheTimerTimer();
    EXPECT_TRUE(run.boxes.shown().isEmpty());
}

TEST_F(UpdateOffer, ANewerVersionIsOfferedOnceAndYesOpensTheProductPage) {
    struct Case {
        TMessageBoxes::Answer answer;
        QStringList opened;
    };
    const QString productPage = "http://" + site.Host() + "/Tasklume/product.php";
    const Case cases[] = {
        {TMessageBoxes::Answer::Yes, {productPage}},
        {TMessageBoxes::Answer::No, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == TMessageBoxes::Answer::Yes ? "Yes" : "No");
        site.Respond(200, kNewerVersion);
        Configure(true, site.Host());
        // Both runs share files and see the same version, so offering once holds per run: the
        // first run's Yes must not silence the second.
        TProgramRun run(files);
        // Queued before the check starts, since the question appears while the wait below is
        // handling events.
        run.boxes.Queue(c.answer);

        run.offer.StartUpdateCheck();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !run.boxes.shown().isEmpty(); }, kPatience));
        ASSERT_TRUE(run.CheckOver());
        // As often as the main window's timer would look again.
        run.offer.TheTimerTimer();
        run.offer.TheTimerTimer();

        ASSERT_EQ(run.boxes.shown().size(), 1);
        const TScriptedMessageBoxes::Shown& shown = run.boxes.shown()[0];
        EXPECT_EQ(shown.caption, "Confirm");
        EXPECT_EQ(shown.icon, TMessageBoxes::Icon::Question);
        EXPECT_EQ(shown.buttons, TMessageBoxes::Buttons::YesNo);
        EXPECT_EQ(shown.text, kOffer);
        EXPECT_EQ(run.shell.opened, c.opened);
    }
}
