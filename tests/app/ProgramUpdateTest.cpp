#include "support/LocalHttpServer.h"
#include "support/ProgramFixture.h"

#include <QTest>

// The update check as the running program makes it at start-up, against
// a web site on 127.0.0.1.

namespace {

class ProgramUpdate : public TProgramFixture {
protected:
    void Make(bool checkForUpdates, const QString& site) {
        QByteArray configuration = QuietConfiguration();
        configuration.replace("<CheckForUpdates>0</CheckForUpdates>",
                              checkForUpdates ? "<CheckForUpdates>1</CheckForUpdates>"
                                              : "<CheckForUpdates>0</CheckForUpdates>");
        configuration.replace("<WebSite/>", "<WebSite>" + site.toUtf8() + "</WebSite>");
        WriteConfiguration(configuration);
        Start();
    }

    TLocalHttpServer server;
};

const QByteArray kNewVersion = "[General]\r\nVersion=101\r\n[Description]\r\n"
                               "Line1=Faster start\r\nLine2=Notes remember their size\r\n";

TEST_F(ProgramUpdate, ANewerVersionIsOfferedOnceAndYesOpensTheProductPage) {
    server.Respond(200, kNewVersion);
    boxes.Queue(TMessageBoxes::Answer::Yes);
    Make(true, server.Host());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown().isEmpty(); }, 10000));
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(server.Requests()[0].target, "/Tasklume/updates.ini");
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm");
    EXPECT_EQ(boxes.shown()[0].text,
              "A new version of Tasklume is available.\n\r\n\rNew Features:\n\r"
              "Faster start\r\nNotes remember their size\r\n\n\r\n\r"
              "Do you want to get the new version now?");
    EXPECT_EQ(shell->opened, QStringList{"http://" + server.Host() + "/Tasklume/product.php"});
    QTest::qWait(300);
    EXPECT_EQ(boxes.shown().size(), 1) << "offered once in a run";
}

TEST_F(ProgramUpdate, NothingIsAskedWithoutTheSettingOrWhenTheSiteIsDown) {
    server.Respond(200, kNewVersion);
    Make(false, server.Host());
    Quit();
    Make(true, TLocalHttpServer::ClosedHost());
    QTest::qWait(500);
    Quit();
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
