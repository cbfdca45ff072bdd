/*
 * Keeps a data folder on disk and the objects loaded from it, and runs syncs on them. The
 * constructor writes the task file and Open() loads it. Each Sync() makes a new TCalendarSync over
 * the same files, state and transport, so a run starts from what the one before left in them. The
 * task methods work on the loaded document, not on the file.
 */
#include "SyncComputer.h"

#include "data/TaskOperations.h"
#include "sync/TaskElement.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

QByteArray OneTabTaskFile(const QUrl& calendar, int unsyncedTabsBefore) {
    QByteArray tabs;
    for (int tab = 0; tab < unsyncedTabsBefore; ++tab)
        tabs += "<ATab><Title>Other " + QByteArray::number(tab) + "</Title><Color>1</Color></ATab>";
    // The ampersand is escaped before the less-than sign: the other way round, the & of a fresh
    // &lt; would become &amp;lt;.
    return "<ToDoData><TaskData/><Categories/><Tabs>" + tabs +
           "<ATab><Title>Home</Title><Color>0</Color><Calendar>" +
           calendar.toString().toUtf8().replace('&', "&amp;").replace('<', "&lt;") +
           "</Calendar></ATab></Tabs></ToDoData>";
}

// Tabs count from 0, so the number of tabs before the synced one is also its index: after Other 0
// and Other 1, Home is tab 2.
TSyncComputer::TSyncComputer(const TDavAccount& account, const QUrl& calendar, bool syncCollection,
                             int unsyncedTabsBefore)
    : account_(account), calendar_(calendar), syncCollection_(syncCollection),
      tab_(unsyncedTabsBefore) {
    QFile file(folder_.filePath(QStringLiteral("Tasks.xml")));
    file.open(QIODevice::WriteOnly);
    file.write(OneTabTaskFile(calendar, unsyncedTabsBefore));
    // Closing flushes QFile's buffer, so that Open() reads the whole file.
    file.close();
    Open();
}

// Replaces the loaded objects, so references got earlier from Files() or State() must not be used
// after it.
void TSyncComputer::Open() {
    files_ = std::make_unique<TDataFiles>(TDataPaths::InFolder(folder_.path()), TClock::System());
    files_->Tasks().LoadFromFile(files_->Paths().Tasks);
    state_ = std::make_unique<TSyncState>(folder_.filePath(TSyncState::FileName()));
    state_->Load();
    transport_ = std::make_unique<TDavTransport>(account_);
}

void TSyncComputer::Restart() {
    Open();
}

// The address is kept twice: Sync() passes calendar_, while the saved tab holds it for the next
// load.
void TSyncComputer::SetCalendar(const QUrl& calendar) {
    calendar_ = calendar;
    files_->Tasks().ToDoData().Tabs().ATab(tab_).SetCalendar(calendar.toString());
    files_->SaveTasks();
}

void TSyncComputer::SetAccount(const TDavAccount& account) {
    account_ = account;
    transport_ = std::make_unique<TDavTransport>(account_);
}

TSyncComputer::TRun TSyncComputer::Sync(int allowedRemovals,
                                        const std::function<void()>& eachTurn) {
    TCalendarSync sync(*transport_, *files_, *state_, TClock::System(),
                       {.tab = tab_,
                        .calendar = calendar_,
                        .syncCollection = syncCollection_,
                        .defaultSound = QStringLiteral("/snd/Beep.wav")});
    QSignalSpy finished(&sync, &TCalendarSync::finished);
    QSignalSpy held(&sync, &TCalendarSync::removalsHeld);
    QTimer user;
    if (eachTurn) {
        QObject::connect(&user, &QTimer::timeout, eachTurn);
        user.start(0);
    }
    sync.Start({.removalsHere = allowedRemovals});
    // A run may finish inside Start(), and wait() sees only later signals, so the count is checked
    // first. wait() turns the event loop, which also fires the zero timer.
    const bool ended = finished.count() > 0 || finished.wait(60000);
    TRun run;
    run.ok = ended && !sync.Failed();
    run.error = ended ? sync.Error().message : QStringLiteral("the run did not end");
    run.fingerprint = sync.Error().fingerprint;
    run.heldRemovals = held.isEmpty() ? 0 : held.first().first().toInt();
    run.counts = sync.Counts();
    return run;
}

TXMLToDoType TSyncComputer::AddTask(const QString& subject) {
    const TXMLToDoType task = files_->Tasks().ToDoData().TaskData().Add();
    TTaskValues values;
    values.subject = subject;
    TaskElement::WriteNew(task, values, TClock::System().Now(), QStringLiteral("/snd/Beep.wav"));
    task.SetTab(tab_);
    return task;
}

std::optional<TXMLToDoType> TSyncComputer::TaskByUid(const QString& uid) {
    const TXMLTaskDataType tasks = files_->Tasks().ToDoData().TaskData();
    for (int i = 0; i < tasks.Count(); ++i)
        if (tasks.ToDo(i).Uid() == uid)
            return tasks.ToDo(i);
    return std::nullopt;
}

// Searches the tasks of all tabs; of several with the same subject, the first in document order is
// returned.
std::optional<TXMLToDoType> TSyncComputer::TaskBySubject(const QString& subject) {
    const TXMLTaskDataType tasks = files_->Tasks().ToDoData().TaskData();
    for (int i = 0; i < tasks.Count(); ++i)
        if (tasks.ToDo(i).Subject() == subject)
            return tasks.ToDo(i);
    return std::nullopt;
}

int TSyncComputer::TaskCount() {
    return files_->Tasks().ToDoData().TaskData().Count();
}

void TSyncComputer::Remove(const TXMLToDoType& task) {
    RemoveTask(files_->Tasks().ToDoData().TaskData(), task);
}
