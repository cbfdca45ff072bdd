// A first sync killed with SIGKILL at random moments and started again each
// time: in the end the server holds every task exactly once and every local
// task is whole.
#include "CalDavTestServer.h"
#include "data/ToDoU.h"
#include "sync/SyncState.h"
#include "sync/TaskElement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Radicale 3.1.8 reads its whole collection for every new object it stores
// (to find a UID twice), so a first upload costs it O(n²), and Xandikos makes
// a git commit of each: a few hundred tasks keep this test inside half a
// minute. TASKLUME_KILL_TASKS asks for
// more (2 000 takes several minutes).
int TaskCount() {
    const int asked = qEnvironmentVariableIntValue("TASKLUME_KILL_TASKS");
    return asked > 0 ? asked : 300;
}

// The seed of the kills' moments: a new one each run, or the one
// TASKLUME_KILL_SEED names, to replay a run that failed.
quint32 KillSeed() {
    bool given = false;
    const quint32 seed = qEnvironmentVariable("TASKLUME_KILL_SEED").toUInt(&given);
    return given ? seed : QRandomGenerator::global()->generate();
}

QProcess* StartSync(const QString& folder, const TCalDavTestServer& server, bool generate) {
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TASKLUME_SYNC_USER"),
                       QString::fromLatin1(TCalDavTestServer::kUser));
    environment.insert(QStringLiteral("TASKLUME_SYNC_PASSWORD"),
                       QString::fromLatin1(TCalDavTestServer::kPassword));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{folder};
    if (generate)
        arguments += {QStringLiteral("--generate"), QString::number(TaskCount()),
                      QStringLiteral("1"), server.CalendarHome().toString()};
    process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/tasklume_sync_once"),
                   arguments);
    process->waitForStarted();
    return process;
}

class SyncKills : public testing::TestWithParam<TCalDavServerKind> {};

INSTANTIATE_TEST_SUITE_P(, SyncKills, testing::ValuesIn(kCalDavServerKinds), CalDavServerTestName);

TEST_P(SyncKills, AFirstSyncKilledAtRandomMomentsStoresEveryTaskOnceAndLosesNone) {
    const std::unique_ptr<TCalDavTestServer> server = TCalDavTestServer::Make(GetParam());
    MakeTestCalendar(*server, QStringLiteral("cal0"));
    if (IsSkipped() || HasFatalFailure())
        return;
    QTemporaryDir folder;
    const QString tasksPath = folder.filePath(QStringLiteral("Tasks.xml"));

    const quint32 seed = KillSeed();
    QRandomGenerator random(seed);
    std::printf("The moments of the kills come from seed %u; TASKLUME_KILL_SEED=%u replays them.\n",
                seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (TASKLUME_KILL_SEED replays it)");
    int kills = 0;
    // Up to ten kills; a sync that ends before its kill ends the rounds.
    for (int round = 0; round < 10; ++round) {
        std::unique_ptr<QProcess> sync(
            StartSync(folder.path(), *server, !QFile::exists(tasksPath)));
        if (sync->waitForFinished(int(random.bounded(150, 1500))))
            break;
        sync->kill();
        sync->waitForFinished();
        ++kills;
    }
    std::unique_ptr<QProcess> last(StartSync(folder.path(), *server, !QFile::exists(tasksPath)));
    ASSERT_TRUE(last->waitForFinished(-1)); // ctest's time limit guards it
    EXPECT_EQ(last->exitCode(), 0) << last->readAllStandardOutput().toStdString();
    EXPECT_GT(kills, 0) << "the sync ended before any kill";

    const QStringList onServer = QString::fromUtf8(RunPeer(*server, {"uids", "cal0"}))
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QSet<QString> serverUids(onServer.begin(), onServer.end());
    EXPECT_EQ(onServer.size(), TaskCount());
    EXPECT_EQ(serverUids.size(), onServer.size()) << "a task is on the server twice";

    TToDoDocument document;
    document.LoadFromFile(tasksPath);
    const TXMLTaskDataType tasks = document.ToDoData().TaskData();
    ASSERT_EQ(tasks.Count(), TaskCount());
    QSet<QString> localUids, subjects;
    for (int i = 0; i < tasks.Count(); ++i) {
        const TTaskValues values = TaskElement::Read(tasks.ToDo(i));
        subjects.insert(values.subject);
        const QString number = values.subject.mid(values.subject.lastIndexOf(QLatin1Char(' ')) + 1);
        EXPECT_EQ(values.notes,
                  QStringLiteral("Notes of task %1\r\nwith a second line").arg(number));
        localUids.insert(tasks.ToDo(i).Uid());
    }
    EXPECT_EQ(subjects.size(), TaskCount()) << "every task whole and none twice";
    EXPECT_EQ(localUids, serverUids);

    TSyncState state(folder.filePath(TSyncState::FileName()));
    EXPECT_NO_THROW(state.Load());
}

} // namespace
