#pragma once

#include "sync/DavDiscoveryJob.h"
#include "ui/dialogs/SyncAccountSettings.h"

#include <QList>
#include <QScrollArea>
#include <vector>

class QComboBox;
class QGridLayout;

// The "Sync" page's list of tabs, each with the calendar it syncs with:
// "not synced", one of the calendars found on the server, or "New
// calendar", which asks the page to make one. No two tabs choose one
// calendar.
class TSyncTabList final : public QScrollArea {
    Q_OBJECT

public:
    static inline const QString kNotSynced = QStringLiteral("not synced");
    static inline const QString kNewCalendar = QStringLiteral("New calendar");

    // What a tab's list is read as by screen readers.
    static QString ListName(const QString& tabTitle);
    // The calendar at `address` while its name is unknown: the last part of
    // the address, or the server's name where that part is a generated
    // identifier no one reads.
    static QString NameFromAddress(const QString& address);

    explicit TSyncTabList(QWidget* parent = nullptr);

    // A row for each tab with the calendar it has; no calendar is found yet.
    void SetTabs(std::vector<TTabCalendar> tabs);
    // The tabs with the calendars chosen now.
    const std::vector<TTabCalendar>& Tabs() const { return rows_; }
    // Lists `calendars` in every row, in the order of their names, and
    // "New calendar" where `offerNew`. The server's names replace the ones
    // kept, which may be older or missing.
    void SetCalendars(QList<TDavCalendarInfo> calendars, bool offerNew);
    const QList<TDavCalendarInfo>& Calendars() const { return calendars_; }
    // No tab syncs any more, and no calendar is listed: the account is gone.
    void UnsyncAll();

    // The calendar made for the tab that chose "New calendar" goes to it.
    void NewCalendarMade(const TDavCalendarInfo& calendar);
    // No calendar was made: that tab's list shows its calendar as before.
    void NewCalendarNotMade();

    void SetChoicesEnabled(bool enabled);
    // False without tabs.
    bool FocusFirstChoice();
    // The Tab key goes from `previous` through the lists to `next`.
    void OrderFocusBetween(QWidget* previous, QWidget* next);

signals:
    // The tab titled `tabTitle` chose "New calendar".
    void newCalendarChosen(const QString& tabTitle);
    // A choice was refused; `message` says why.
    void choiceRefused(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillChoices(size_t row);
    void FillAllChoices();
    void ChoiceActivated(size_t row);
    // The tab whose row has chosen the calendar, or -1.
    int TabSyncedWith(const QString& calendar) const;
    QString TabTitle(size_t row) const;
    const TDavCalendarInfo* FoundCalendar(const QString& address) const;

    QWidget* rowsWidget_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<TTabCalendar> rows_;
    std::vector<QComboBox*> choices_; // one a row
    QList<TDavCalendarInfo> calendars_;
    bool offerNew_ = false;
    int waitingForNew_ = -1; // the row that chose "New calendar"
};
