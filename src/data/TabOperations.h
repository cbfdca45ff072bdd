#pragma once

// The tab operations on the task document that need no window: titles of
// new tabs, and removing or renumbering the tasks of a tab. A task's `Tab`
// is the position of its `ATab` in `Tabs`, so removing a tab shifts every
// later tab's tasks down by one.

#include "data/ToDoU.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace TabOperations {

// The strip shows every title with two blanks on each side.
QString PadTabTitle(const QString& title);

// A strip entry with leading and trailing blanks and control characters
// removed: the text a rename starts from.
QString TrimTabEntry(const QString& entry);

// The first of base, base (2), base (3), ... whose padded form matches
// none of `paddedEntries`, ignoring letter case as the user's locale does.
// A gap left by a deleted tab is reused.
QString UniqueTabTitle(const QString& base, const QStringList& paddedEntries);

// Appends a tab with the given title and the colour every new tab gets.
TXMLATabType AddTab(const TXMLToDoDataType& data, const QString& title);

// The first tab synced with `calendar` (its `Calendar` element), or -1.
int TabSyncedWith(const TXMLTabsType& tabs, const QString& calendar);

// The calendar of the tab that `task` is on; empty when that tab is not
// synced. Adds no element to the task or the tab.
QString CalendarOfTask(const TXMLTabsType& tabs, const TXMLToDoType& task);

// Gives the tab `calendar` (empty: none) with a new link, so that the sync
// takes it up as a first sync; nothing changes when the tab has it already.
// True when the tab's calendar changed.
bool SyncTabWith(const TXMLATabType& tab, const QString& calendar);

// The tasks whose `Tab` is `tab`, whatever their category or state.
int CountTasksOnTab(const TXMLTaskDataType& tasks, int tab);

// Removes `ATab` number `tab`, then every task of that tab through
// `removeTask` (which must take the task out of `TaskData`), then moves the
// tasks of every later tab down by one. Tasks whose `Tab` names no tab are
// only renumbered when their number is past `tab`.
void RemoveTabWithTasks(const TXMLToDoDataType& data, int tab,
                        const std::function<void(TXMLToDoType)>& removeTask);

// Puts the tasks onto tab `tab`, in the given order.
void MoveTasksToTab(const std::vector<TXMLToDoType>& tasks, int tab);

} // namespace TabOperations
