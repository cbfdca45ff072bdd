#pragma once

#include "sync/TaskValues.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class TSaveOrder;

// What this computer knows of one synced task on the server.
struct TSyncedItem {
    QString href;    // the object's path on the server, as it sent it
    QByteArray etag; // the version both sides agreed on; empty when unknown
    TTaskValues agreed;
};

// What this computer knows of one calendar: where change detection stands
// and every task both sides hold, by UID. A UID known here whose task the
// task file no longer holds is a deletion still to be sent.
//
// The record belongs to the tab whose `CalendarLink` it names: a tab given
// the calendar later, another or the same, never takes the record's tasks
// for tasks removed here.
struct TCalendarState {
    QString url;
    QString link;
    QString syncToken;
    QString ctag;
    std::map<QString, TSyncedItem> items; // by UID
};

// The sync state of every synced calendar, kept in a file of its own beside
// the task file (Sync.xml). It never holds the only copy of anything: lost,
// it is rebuilt from the server and the tasks by UID, at the cost of one
// full listing and a merge of every task.
class TSyncState final {
public:
    // The whole state as it stood when taken, written by Write() on any
    // thread, so that writing thousands of items holds up no window. It
    // never replaces a state taken after it.
    class TSnapshot final {
    public:
        // Writes the whole state through a temporary file that replaces the
        // old one only when complete. Raises TError.
        void Write() const;

    private:
        friend class TSyncState;
        QString path_;
        std::map<QString, TCalendarState> calendars_;
        quint64 ticket_ = 0;
        std::shared_ptr<TSaveOrder> order_;
    };

    explicit TSyncState(QString path);

    // Reads the file; a missing file is an empty state. Raises TError for a
    // file that cannot be read.
    void Load();
    TSnapshot TakeSnapshot() const;

    TCalendarState& Calendar(const QString& url);
    // The record of the calendar as the tab with `link` may use it: one
    // made for another link is dropped first, and the run starts afresh.
    TCalendarState& Calendar(const QString& url, const QString& link);
    void Forget(const QString& url);
    // Drops the records of every calendar but these.
    void ForgetAllBut(const QStringList& urls);
    const QString& Path() const { return path_; }

    static QString FileName() { return QStringLiteral("Sync.xml"); }

private:
    QString path_;
    std::map<QString, TCalendarState> calendars_;
    std::shared_ptr<TSaveOrder> order_;
};
