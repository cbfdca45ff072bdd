/*
 * Edits the tabs of the task document and the tab numbers of its tasks, and works out titles for
 * the tab strip. Nothing is kept between calls: each function works on the objects it is given.
 * Because tasks refer to tabs by position, removing a tab takes three steps in a set order, which
 * RemoveTabWithTasks runs through the two helpers at the top. The functions for a task's calendar
 * and for syncing a tab look at elements through PresentString, so that a mere look leaves the
 * document as it was.
 */
#include "data/TabOperations.h"

#include <QLocale>
#include <QUuid>

namespace TabOperations {

namespace {

constexpr int kNewTabColor = 1;

// Blanks and control characters: everything up to and including the space.
bool IsBlankOrControl(QChar c) {
    // Only characters up to U+0020 count; a no-break space (U+00A0) is above it and stays in the
    // title.
    return c.unicode() <= u' ';
}

// Each removal shifts the later tasks up into the same position, so the
// walk stays where it is after one.
void RemoveTasksOfTab(const TXMLTaskDataType& tasks, int tab,
                      const std::function<void(TXMLToDoType)>& removeTask) {
    int i = 0;
    // The count is read again on each turn, because removeTask shrinks the list during the walk.
    while (i < tasks.Count()) {
        const TXMLToDoType task = tasks.ToDo(i);
        if (task.Tab() != tab) {
            ++i;
            continue;
        }
        const int countBefore = tasks.Count();
        removeTask(task);
        // A hook that kept the task would otherwise hold the walk here forever.
        if (tasks.Count() >= countBefore)
            ++i;
    }
}

void RenumberTasksAfter(const TXMLTaskDataType& tasks, int tab) {
    for (int i = 0; i < tasks.Count(); ++i) {
        const TXMLToDoType task = tasks.ToDo(i);
        const int number = task.Tab();
        // Written only for tasks past the removed tab: with tab 1 gone, 2 becomes 1, while 0 stays
        // untouched.
        if (number > tab)
            task.SetTab(number - 1);
    }
}

} // namespace

QString PadTabTitle(const QString& title) {
    return QStringLiteral("  ") + title + QStringLiteral("  ");
}

QString TrimTabEntry(const QString& entry) {
    qsizetype first = 0;
    qsizetype end = entry.size();
    // For an entry of nothing but blanks, first runs up to end, the second loop stops at once and
    // the result is empty. The bounds also keep at() inside the string.
    while (first < end && IsBlankOrControl(entry.at(first)))
        ++first;
    while (end > first && IsBlankOrControl(entry.at(end - 1)))
        --end;
    return entry.mid(first, end - first);
}

QString UniqueTabTitle(const QString& base, const QStringList& paddedEntries) {
    const QLocale locale = QLocale::system();
    QStringList taken;
    taken.reserve(paddedEntries.size());
    // Lowered once here, so the loop below has to lower only its candidates.
    for (const QString& entry : paddedEntries)
        taken << locale.toLower(entry);

    // Always ends, since the candidates differ from one another and each entry can block only one.
    // With "  work  " and "  Work (3)  " taken, the base "Work" gives "Work (2)".
    for (int n = 1;; ++n) {
        const QString candidate =
            n == 1 ? base : base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!taken.contains(locale.toLower(PadTabTitle(candidate))))
            return candidate;
    }
}

TXMLATabType AddTab(const TXMLToDoDataType& data, const QString& title) {
    const TXMLATabType tab = data.Tabs().Add();
    tab.SetTitle(title);
    tab.SetColor(kNewTabColor);
    return tab;
}

int TabSyncedWith(const TXMLTabsType& tabs, const QString& calendar) {
    // The match is exact, letter case and blanks included.
    for (int tab = 0; tab < tabs.Count(); ++tab)
        if (tabs.ATab(tab).Calendar() == calendar)
            return tab;
    return -1;
}

QString CalendarOfTask(const TXMLTabsType& tabs, const TXMLToDoType& task) {
    const std::optional<QString> tab = PresentString(task.Element(), "Tab");
    bool number = false;
    const int index = tab ? tab->toInt(&number) : -1;
    // The flag matters for text that is not a number: toInt then returns 0, which would pass for
    // the first tab. The range check keeps ATab from being asked for a tab that does not exist.
    if (!number || index < 0 || index >= tabs.Count())
        return {};
    return PresentString(tabs.ATab(index).Element(), "Calendar").value_or(QString()).trimmed();
}

bool SyncTabWith(const TXMLATabType& tab, const QString& calendar) {
    // Read without adding an empty element to a tab that never synced.
    if (PresentString(tab.Element(), "Calendar").value_or(QString()) == calendar)
        return false;
    tab.SetCalendar(calendar);
    // The link goes with the calendar: clearing one clears the other, and a change of calendar
    // gets a fresh id, so the link of the former calendar is not carried over.
    tab.SetCalendarLink(calendar.isEmpty() ? QString()
                                           : QUuid::createUuid().toString(QUuid::WithoutBraces));
    return true;
}

int CountTasksOnTab(const TXMLTaskDataType& tasks, int tab) {
    int count = 0;
    for (int i = 0; i < tasks.Count(); ++i) {
        if (tasks.ToDo(i).Tab() == tab)
            ++count;
    }
    return count;
}

void RemoveTabWithTasks(const TXMLToDoDataType& data, int tab,
                        const std::function<void(TXMLToDoType)>& removeTask) {
    // The tasks of the tab must go before the later ones are renumbered. With tab 1 removed,
    // renumbering first would turn the tasks of tab 2 into tasks of tab 1, and the removal would
    // then take them too.
    data.Tabs().Delete(tab);
    const TXMLTaskDataType tasks = data.TaskData();
    RemoveTasksOfTab(tasks, tab, removeTask);
    RenumberTasksAfter(tasks, tab);
}

void MoveTasksToTab(const std::vector<TXMLToDoType>& tasks, int tab) {
    for (const TXMLToDoType& task : tasks)
        task.SetTab(tab);
}

} // namespace TabOperations
