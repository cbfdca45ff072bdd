#pragma once

#include "data/DataFiles.h"
#include "sync/CalendarSync.h"
#include "sync/DavTransport.h"
#include "sync/SyncState.h"
#include "util/Clock.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// One computer with Tasklume: a data folder of its own with one tab synced
// with a calendar, after as many tabs that are not, and the sync that runs
// in it. Restart() reads the files again, as a new start of the program
// would.
class TSyncComputer final {
public:
    struct TRun {
        bool ok = false;
        QString error;
        QByteArray fingerprint;
        int heldRemovals = 0;
        TCalendarSync::TCounts counts;
    };

    TSyncComputer(const TDavAccount& account, const QUrl& calendar, bool syncCollection = true,
                  int unsyncedTabsBefore = 0);

    // Runs one sync to its end; `allowedRemovals` as TCalendarSync::Start.
    // `eachTurn` runs at every turn of the event loop while the run is under
    // way, as the user's actions would.
    TRun Sync(int allowedRemovals = 0, const std::function<void()>& eachTurn = {});
    void Restart();
    void SetCalendar(const QUrl& calendar);
    void SetAccount(const TDavAccount& account);

    // The synced tab's tasks.
    TXMLToDoType AddTask(const QString& subject);
    std::optional<TXMLToDoType> TaskByUid(const QString& uid);
    std::optional<TXMLToDoType> TaskBySubject(const QString& subject);
    int TaskCount();
    void Remove(const TXMLToDoType& task);
    void Save() { files_->SaveTasks(); }

    TDataFiles& Files() { return *files_; }
    TSyncState& State() { return *state_; }
    QString Folder() const { return folder_.path(); }

private:
    void Open();

    QTemporaryDir folder_;
    TDavAccount account_;
    QUrl calendar_;
    bool syncCollection_;
    int tab_; // the synced tab's place as the task file was written
    std::unique_ptr<TDataFiles> files_;
    std::unique_ptr<TSyncState> state_;
    std::unique_ptr<TDavTransport> transport_;
};

// A task file of one tab synced with `calendar`, after as many that are not,
// for a data folder.
QByteArray OneTabTaskFile(const QUrl& calendar, int unsyncedTabsBefore = 0);
