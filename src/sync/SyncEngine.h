#pragma once

#include "sync/CalendarSync.h"

#include <QList>
#include <QObject>
#include <memory>

// The sync of every synced tab, one calendar after the other, driven by
// signals and never waiting: Start() returns at once, `finished` tells the
// end. A tab synced with a calendar names it in its `Calendar` element.
class TSyncEngine final : public QObject {
    Q_OBJECT

public:
    struct TTabOutcome {
        int tab = 0;
        QString calendar;
        bool ok = false;
        TDavReply error;
        int heldRemovals = 0;
        int heldDeletions = 0;
        TCalendarSync::TCounts counts;
    };

    // `syncCollection` lists the calendars whose server offers
    // sync-collection (from discovery); the others are asked by CTag.
    TSyncEngine(TDavTransport& transport, TDataFiles& files, TSyncState& state, const TClock& clock,
                QStringList syncCollection, QString defaultSound, QObject* parent = nullptr);
    ~TSyncEngine() override;

    enum class TRun {
        Full,          // every synced tab: this side's changes, then the server's
        IfChangedHere, // only the tabs with changes here; the server is not asked
        Watched,       // the watched calendar in full, the other tabs as IfChangedHere
    };

    bool Running() const { return running_; }
    // `watched`: the calendar a Watched run asks the server about.
    void Start(TRun run = TRun::Full, const QString& watched = {});
    // Runs the calendar once more with the tab that names it now, with what
    // the user answered after removalsHeld or deletionsHeld. By calendar:
    // the user may have removed a tab before answering, and with it the
    // places of the later ones. Ends at once when no tab names it anymore.
    void RunAgain(const QString& calendar, const TRemovalConsent& consent);

    const QList<TTabOutcome>& Outcomes() const { return outcomes_; }
    bool Failed() const;

signals:
    void finished();
    // The server no longer lists `count` tasks of the tab synced with
    // `calendar`; none was removed.
    void removalsHeld(const QString& calendar, int count);
    // `count` tasks of `calendar` were removed here; none was removed from
    // the server.
    void deletionsHeld(const QString& calendar, int count);
    // The run removes a task the server no longer has; the run changed the
    // document's tasks.
    void removingTask(const TXMLToDoType& task);
    void tasksChanged();
    void taskChangedThere(const TXMLToDoType& task, TTaskFields fields);

private:
    void RunTab(int tab, TCalendarSync::TSettings settings, const TRemovalConsent& consent);
    TCalendarSync::TSettings SettingsOf(int tab) const;
    int TabOf(const QString& calendar) const; // -1 when no tab has it
    void Next();

    TDavTransport& transport_;
    TDataFiles& files_;
    TSyncState& state_;
    const TClock& clock_;
    QStringList syncCollection_;
    QString defaultSound_;
    QStringList queue_; // calendars still to run
    QList<TTabOutcome> outcomes_;
    std::unique_ptr<TCalendarSync> current_;
    bool running_ = false;
    TRun run_ = TRun::Full;
    QString watched_;
};
