// Runs one sync of a data folder against a server and prints what it cost:
// the kill test runs it as a child process, the sync benchmark measures it.
//
//   tasklume_sync_once <folder> [--generate <tasks> <tabs> <calendar-home>]
//                      [--ctag] [--pin <sha256>]
// The user and the password come from TASKLUME_SYNC_USER and
// TASKLUME_SYNC_PASSWORD, never from the command line. --generate writes a
// task file whose tabs sync with <calendar-home>cal<n>/ before the run.
// Exit status: 0 synced, 1 failed, 2 usage, 3 removals held.
#include "data/DataFiles.h"
#include "sync/SyncEngine.h"
#include "sync/TaskElement.h"
#include "util/Clock.h"
#include "util/Error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The processor time this thread has used, in milliseconds.
qint64 ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Generate(const QString& path, int taskCount, int tabCount, const QString& home) {
    QByteArray text = "<ToDoData><TaskData/><Categories/><Tabs>";
    for (int tab = 0; tab < tabCount; ++tab)
        text += "<ATab><Title>Tab " + QByteArray::number(tab) +
                "</Title><Color>0</Color><Calendar>" + home.toUtf8() + "cal" +
                QByteArray::number(tab) + "/</Calendar></ATab>";
    text += "</Tabs></ToDoData>";
    TToDoDocument document;
    document.LoadFromText(text.toStdString());
    const TXMLTaskDataType tasks = document.ToDoData().TaskData();
    const QDateTime now = TClock::System().Now();
    for (int i = 0; i < taskCount; ++i) {
        TTaskValues values;
        values.subject = QStringLiteral("Task %1").arg(i);
        values.notes = QStringLiteral("Notes of task %1\r\nwith a second line").arg(i);
        values.priority = TPriority(i % 3);
        values.due = QDate(2030, 1, 1).addDays(i % 365);
        const TXMLToDoType task = tasks.Add();
        TaskElement::WriteNew(task, values, now, QStringLiteral("/snd/Beep.wav"));
        task.SetTab(i % tabCount);
    }
    document.SaveToFile(path);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: tasklume_sync_once <folder> [--generate <tasks> <tabs> <home>] [--ctag] "
                   "[--pin <sha256>]\n",
                   stderr);
        return 2;
    }
    const QString folder = arguments.takeFirst();
    bool ctag = false;
    TDavAccount account;
    account.user = qEnvironmentVariable("TASKLUME_SYNC_USER");
    account.password = qEnvironmentVariable("TASKLUME_SYNC_PASSWORD");
    const TDataPaths paths = TDataPaths::InFolder(folder);
    try {
        while (!arguments.isEmpty()) {
            const QString option = arguments.takeFirst();
            if (option == QLatin1String("--generate") && arguments.size() >= 3) {
                const int tasks = arguments.takeFirst().toInt();
                const int tabs = arguments.takeFirst().toInt();
                Generate(paths.Tasks, tasks, tabs, arguments.takeFirst());
            } else if (option == QLatin1String("--ctag")) {
                ctag = true;
            } else if (option == QLatin1String("--pin") && !arguments.isEmpty()) {
                account.pinnedCertificate = arguments.takeFirst().toLatin1();
            } else {
                std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
                return 2;
            }
        }
        TDataFiles files(paths, TClock::System());
        files.Tasks().LoadFromFile(paths.Tasks);
        TSyncState state(folder + QLatin1Char('/') + TSyncState::FileName());
        state.Load();
        QStringList calendars;
        const TXMLTabsType tabs = files.Tasks().ToDoData().Tabs();
        for (int tab = 0; tab < tabs.Count(); ++tab)
            calendars.append(tabs.ATab(tab).Calendar());
        account.server = QUrl(calendars.value(0)).resolved(QUrl(QStringLiteral("/")));
        TDavTransport transport(account);
        TSyncEngine engine(transport, files, state, TClock::System(),
                           ctag ? QStringList() : calendars, QStringLiteral("/snd/Beep.wav"));
        QElapsedTimer timer;
        timer.start();
        // How late a 10 ms timer of this thread fires while the sync runs:
        // the window's thread would be as late. On a busy machine the wait
        // for a processor adds to it, so the longest the thread worked
        // between two ticks is given too: that part is the sync's own.
        QElapsedTimer tick;
        qint64 lastTick = 0, maxLate = 0;
        qint64 lastBusy = ThreadMilliseconds(), maxBusy = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = tick.elapsed();
            maxLate = std::max(maxLate, now - lastTick - 10);
            lastTick = now;
            const qint64 busy = ThreadMilliseconds();
            maxBusy = std::max(maxBusy, busy - lastBusy);
            lastBusy = busy;
        });
        tick.start();
        ticker.start(10);
        QObject::connect(&engine, &TSyncEngine::finished, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        engine.Start();
        application.exec();
        int uploaded = 0, downloaded = 0, held = 0;
        for (const TSyncEngine::TTabOutcome& outcome : engine.Outcomes()) {
            uploaded += outcome.counts.uploaded;
            downloaded += outcome.counts.downloaded;
            held += outcome.heldRemovals + outcome.heldDeletions;
            if (!outcome.ok)
                std::fprintf(stderr, "tab %d: %s\n", outcome.tab,
                             qPrintable(outcome.error.message));
        }
        std::printf("ms=%lld requests=%d sent=%lld received=%lld uploaded=%d downloaded=%d held=%d "
                    "timer_late_ms=%lld thread_busy_ms=%lld\n",
                    timer.elapsed(), transport.RequestCount(), transport.BytesSent(),
                    transport.BytesReceived(), uploaded, downloaded, held, maxLate, maxBusy);
        return engine.Failed() ? 1 : held > 0 ? 3 : 0;
    } catch (const TError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
