/*
 * Holds the missed reminders as a two-column table, latest due first. SetTasks reads each task
 * once into a row, and the table shows those stored texts and times until Reread refreshes a row.
 * Answer writes the user's choice to the tasks' reminders and then drops their rows, while
 * ForgetTask drops a row without touching its task.
 */
#include "ui/dialogs/MissedReminderList.h"

#include "data/ValueForms.h"
#include "ui/dialogs/ReminderF.h"

#include <QLocale>
#include <algorithm>
#include <unordered_set>

void TMissedReminderList::SetTasks(const std::vector<TXMLToDoType>& tasks) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(tasks.size());
    // One row a task, however often the check reported it.
    std::unordered_set<size_t> listed;
    // Null tasks are skipped before their element is asked for its hash; of repeated ones the
    // first is kept.
    for (const TXMLToDoType& task : tasks)
        if (task && listed.insert(task.Element().hash_value()).second)
            rows_.push_back(Read(task));
    // Reminders due at the same time stay in the order reported.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const TRow& a, const TRow& b) { return a.due > b.due; });
    endResetModel();
}

TMissedReminderList::TRow TMissedReminderList::Read(const TXMLToDoType& task) {
    const TXMLReminderType reminder = task.Reminder();
    return {task, task.Subject(), reminder.Time(), reminder.Enabled()};
}

std::vector<TXMLToDoType> TMissedReminderList::Tasks() const {
    std::vector<TXMLToDoType> tasks;
    tasks.reserve(rows_.size());
    for (const TRow& row : rows_)
        tasks.push_back(row.task);
    return tasks;
}

// Row numbers refer to the list as it is on entry; rows leave only after all have been answered.
// Numbers out of range or repeated are skipped, so a task is answered once. `choice` must be a
// valid index of kRemindAgainChoices, as it is not checked.
void TMissedReminderList::Answer(std::vector<int> rows, int choice, double now) {
    const bool remindAgain = TReminderForm::kRemindAgainChoices[choice].minutes >= 0;
    std::vector<bool> answered(rows_.size(), false);
    for (const int row : rows) {
        if (row < 0 || row >= Count() || answered[std::size_t(row)])
            continue;
        answered[std::size_t(row)] = true;
        const TRow& listed = rows_[std::size_t(row)];
        // A reminder that was already off when listed is switched on before the new time is set; a
        // choice with negative minutes does not do this.
        if (remindAgain && !listed.armedWhenListed)
            listed.task.Reminder().SetEnabled(true);
        TReminderForm::RemindAgain(listed.task, choice, now);
    }
    // One change of the list, however many rows go: Close answers
    // thousands at once.
    beginResetModel();
    // Kept rows close up in order: of rows 0 to 3 with 1 and 2 answered, row 3 moves to place 1
    // and the list is cut to 2.
    std::size_t kept = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (!answered[row])
            rows_[kept++] = std::move(rows_[row]);
    rows_.resize(kept);
    endResetModel();
}

// The row keeps its place even if its due time changed, and armedWhenListed stays as first read.
void TMissedReminderList::Reread(int row) {
    if (row < 0 || row >= Count())
        return;
    TRow& read = rows_[std::size_t(row)];
    read.subject = read.task.Subject();
    read.due = read.task.Reminder().Time();
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void TMissedReminderList::ForgetTask(const TXMLToDoType& task) {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const TRow& row) { return row.task == task; });
    // An unlisted task is no error and sends no signals. One match is enough, since SetTasks lists
    // a task once.
    if (found == rows_.end())
        return;
    const int row = int(found - rows_.begin());
    beginRemoveRows({}, row, row);
    rows_.erase(found);
    endRemoveRows();
}

int TMissedReminderList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int TMissedReminderList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TMissedReminderList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TRow& row = rows_[std::size_t(index.row())];
    const bool subject = index.column() == SubjectColumn;
    switch (role) {
    case Qt::DisplayRole:
        return subject ? row.subject : DueText(row.due);
    case Qt::AccessibleTextRole:
        // A screen reader moving along a row hears what each cell is.
        return subject ? row.subject : QStringLiteral("came due %1").arg(DueText(row.due));
    default:
        return {};
    }
}

QVariant TMissedReminderList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == SubjectColumn ? QStringLiteral("Task") : QStringLiteral("Came due");
}

// The user's short date and time of day, without seconds, which a
// reminder's time never shows in the editor either.
QString TMissedReminderList::DueText(double time) {
    const QLocale locale;
    const QDateTime at = ValueForms::DateTimeFromDays(time);
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Turns "HH:mm:ss" into "HH:mm"; a format without seconds stays as it is.
    timeFormat.remove(QStringLiteral(":ss"));
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(at.time(), timeFormat);
}
