/*
 * Turns the visible tasks into table cells and turns ticks and drags back into task changes and
 * lists of row numbers. A view asks data(), which finds the task of the row and passes it to
 * CellData, where the role picks the helper that reads the value from the task. Of what is read,
 * only the wording of repeat rules is kept. SetVisibleTasks replaces the rows in a model reset,
 * while the smaller setters announce just the cells or headers they alter. Ticks go through the
 * finisher, which is also asked whether a task that moved on still shows as ticked.
 */
#include "ui/main/TaskListModel.h"

#include "data/RepeatWords.h"
#include "data/TaskOperations.h"
#include "data/ValueForms.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/Pictures.h"
#include "ui/common/TaskFinisher.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QMimeData>
#include <QTimer>

namespace {

// The due dates are centred, the other columns left-aligned.
int ColumnAlignment(int column) {
    // AlignCenter centres both ways, so both branches keep the text at the middle of the row's
    // height.
    return column == TTaskListModel::DueDateColumn ? int(Qt::AlignCenter)
                                                   : int(Qt::AlignLeft | Qt::AlignVCenter);
}

// Also used for the words "No due date", whatever the state of the task.
const QColor kFinishedGrey(128, 128, 128);
const QColor kOverdueMaroon(128, 0, 0);
// Row backgrounds: [row parity][sort column?]
const QColor kBackgrounds[2][2] = {{QColor(251, 251, 255), QColor(236, 236, 243)},
                                   {QColor(251, 255, 251), QColor(236, 243, 236)}};

// A number outside 0 to 2 gives an empty string, which SpokenText turns into "No priority".
QString PriorityText(int priority) {
    switch (priority) {
    case 0:
        return QStringLiteral("Low");
    case 1:
        return QStringLiteral("Normal");
    case 2:
        return QStringLiteral("High");
    default:
        return {};
    }
}

} // namespace

// The document, the clock and the finisher are held by reference and must outlive the model.
TTaskListModel::TTaskListModel(TToDoDocument& tasks, const TClock& clock, TTaskFinisher& finisher,
                               QObject* parent)
    : QAbstractTableModel(parent), tasks_(tasks), clock_(clock), finisher_(finisher) {}

// A list built anew shows every task as it is: an occurrence finished
// before can no longer be ticked back.
void TTaskListModel::SetVisibleTasks(std::vector<TXMLToDoType> tasks) {
    // Must come before endResetModel, after which views read the check states again through
    // JustMoved.
    finisher_.ForgetMoves();
    beginResetModel();
    visible_ = std::move(tasks);
    // Lets the new list report a read failure once more. repeatWords_ needs no such reset, as its
    // entries depend on the rule text and not on the rows.
    failureReported_ = false;
    endResetModel();
}

TXMLToDoType TTaskListModel::TaskAt(int row) const {
    return row >= 0 && size_t(row) < visible_.size() ? visible_[size_t(row)] : TXMLToDoType();
}

void TTaskListModel::SetSortColumn(int column) {
    if (column == sortColumn_)
        return;
    sortColumn_ = column;
    // An empty list has no last row to name in the range. All columns are announced because both
    // the old and the new sort column change colour.
    if (!visible_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::BackgroundRole});
}

void TTaskListModel::SetNarrowHeaders(bool category, bool priority) {
    if (category == narrowCategory_ && priority == narrowPriority_)
        return;
    narrowCategory_ = category;
    narrowPriority_ = priority;
    emit headerDataChanged(Qt::Horizontal, CategoryColumn, PriorityColumn);
}

void TTaskListModel::SetPriorityTextShown(bool shown) {
    if (shown == priorityTextShown_)
        return;
    priorityTextShown_ = shown;
    // Only the shown text changes: SpokenText and CellIcon give the priority whatever this flag
    // says.
    if (!visible_.empty())
        emit dataChanged(index(0, PriorityColumn), index(rowCount() - 1, PriorityColumn));
}

// Expects a row of the current list. The whole row is announced because finishing a task changes
// the text colour in its other columns too.
void TTaskListModel::RepaintRow(int row) {
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int TTaskListModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of a cell by passing a valid parent, and a table's cells have none.
    return parent.isValid() ? 0 : int(visible_.size());
}

int TTaskListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TTaskListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= visible_.size())
        return {};
    // A value that cannot be read must not make every repaint fail: the
    // cell stays empty and the user hears about it once per rebuild.
    try {
        // CellData reads the document anew for each role, so any of them may throw. Only TError is
        // turned into an empty cell here.
        return CellData(visible_[size_t(index.row())], index.row(), index.column(), role);
    } catch (const TError& error) {
        ReportReadFailure(error.message());
        return {};
    }
}

QVariant TTaskListModel::CellData(const TXMLToDoType& task, int row, int column, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return CellText(task, column);
    case Qt::AccessibleTextRole:
        return SpokenText(task, column);
    case Qt::AccessibleDescriptionRole:
        return column == SubjectColumn ? SpokenState(task) : QVariant();
    case Qt::DecorationRole:
        return CellIcon(task, column);
    case Qt::CheckStateRole:
        // A view draws a check box wherever this role has a value, so the other columns must
        // return an empty one.
        if (column == SubjectColumn)
            return ShowsFinished(task) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        return ToolTip(task, column);
    case Qt::ForegroundRole:
        return TextColor(task, column);
    case Qt::BackgroundRole:
        return Background(row, column);
    case Qt::TextAlignmentRole:
        return ColumnAlignment(column);
    default:
        return {};
    }
}

QString TTaskListModel::CellText(const TXMLToDoType& task, int column) const {
    switch (column) {
    case SubjectColumn:
        return task.Subject();
    case CategoryColumn:
        return task.Category();
    case PriorityColumn:
        return priorityTextShown_ ? PriorityText(task.Priority()) : QString();
    case DueDateColumn:
        // Tested first, so that the day number is converted only for a task that uses its due
        // date.
        if (!task.UseDueDate())
            return QStringLiteral("No due date");
        return QLocale::system().toString(ValueForms::DateFromDayNumber(task.DueDate()),
                                          QLocale::ShortFormat);
    default:
        return {};
    }
}

// What a screen reader reads for a cell: the text shown, or what a narrow
// column shows only by its picture, or what an empty cell leaves out.
QString TTaskListModel::SpokenText(const TXMLToDoType& task, int column) const {
    switch (column) {
    case SubjectColumn: {
        const QString subject = task.Subject();
        return subject.isEmpty() ? QStringLiteral("No subject") : subject;
    }
    case CategoryColumn: {
        const QString category = task.Category();
        return category.isEmpty() ? QStringLiteral("No category") : category;
    }
    case PriorityColumn: {
        // Calls PriorityText directly rather than CellText, which is empty while the priority text
        // is hidden. Priority 2 is read as "High priority" either way.
        const QString priority = PriorityText(task.Priority());
        return priority.isEmpty() ? QStringLiteral("No priority")
                                  : priority + QStringLiteral(" priority");
    }
    default:
        return CellText(task, column);
    }
}

bool TTaskListModel::ShowsFinished(const TXMLToDoType& task) const {
    // TextColor tests Completed alone, so a task that just moved on is ticked but not grey.
    return task.Completed() || finisher_.JustMoved(task);
}

// What the grey text, the tick, the maroon colour and the repeat mark of a
// task tell the eye.
QString TTaskListModel::SpokenState(const TXMLToDoType& task) const {
    QString state;
    // Finished is tested first, so that a finished task with a past date is not read out as
    // overdue.
    if (task.Completed())
        state = QStringLiteral("Finished");
    else if (finisher_.JustMoved(task))
        state = QStringLiteral("Finished this time, ") +
                TTaskFinisher::NextLine(ValueForms::DateFromDayNumber(task.DueDate()));
    else
        state = IsOverdue(task) ? QStringLiteral("Not finished, overdue")
                                : QStringLiteral("Not finished");
    // Gives, for example, "Not finished, overdue, repeats every week on Monday".
    if (task.Repeats())
        state += QStringLiteral(", ") + RepeatWordsOf(task).sentence;
    return state;
}

const TTaskListModel::TRepeatWords& TTaskListModel::RepeatWordsOf(const TXMLToDoType& task) const {
    const std::string_view raw = PresentText(task.Element(), "Repeat").value_or(std::string_view());
    // Wraps the document's own bytes without copying them, which is enough for the lookup.
    const QByteArray rule = QByteArray::fromRawData(raw.data(), qsizetype(raw.size()));
    auto found = repeatWords_.constFind(rule);
    if (found == repeatWords_.constEnd()) {
        const QString sentence = RepeatSentence(QString::fromUtf8(rule), QLocale());
        const QString tip = sentence.left(1).toUpper() + sentence.mid(1);
        // The stored key is a deep copy, because the hash outlives the bytes that rule points to.
        // The returned reference holds only until a later insertion, so callers copy the string
        // they need at once.
        found = repeatWords_.insert(QByteArray(raw.data(), qsizetype(raw.size())), {sentence, tip});
    }
    return *found;
}

bool TTaskListModel::IsOverdue(const TXMLToDoType& task) const {
    // A task due today is not overdue: with today the 10th, the 9th is and the 10th is not.
    // Completed is not looked at here, so callers test it first.
    return task.UseDueDate() && ValueForms::DateFromDayNumber(task.DueDate()) < clock_.Today();
}

QVariant TTaskListModel::CellIcon(const TXMLToDoType& task, int column) const {
    if (column == SubjectColumn)
        return task.Repeats() ? QVariant(Pictures::RepeatIcon()) : QVariant();
    // Stays -1 when the category is not in the master list, and for priorities other than 0 and 2.
    int icon = -1;
    if (column == CategoryColumn) {
        const TXMLCategoryType category =
            FindCategory(tasks_.ToDoData().Categories(), task.Category());
        if (category)
            icon = category.Image();
    } else if (column == PriorityColumn) {
        const int priority = task.Priority();
        icon = priority == 2   ? Pictures::HighPriorityIcon
               : priority == 0 ? Pictures::LowPriorityIcon
                               : -1;
    }
    const QIcon& picture = Pictures::TaskIcon(icon);
    // An empty variant leaves the cell without a decoration, where a null icon would still count
    // as one.
    return picture.isNull() ? QVariant() : QVariant(picture);
}

// The due date of a repeating task, and its mark, name the rule in words.
QVariant TTaskListModel::ToolTip(const TXMLToDoType& task, int column) const {
    if ((column != DueDateColumn && column != SubjectColumn) || !task.Repeats())
        return {};
    return RepeatWordsOf(task).tip;
}

QVariant TTaskListModel::TextColor(const TXMLToDoType& task, int column) const {
    // The order decides the colour: a finished task is grey even when its date has passed. An
    // overdue one is maroon in the subject column only.
    if (task.Completed())
        return kFinishedGrey;
    if (!task.UseDueDate() && column == DueDateColumn)
        return kFinishedGrey;
    if (column == SubjectColumn && IsOverdue(task))
        return kOverdueMaroon;
    return QColor(Qt::black);
}

QVariant TTaskListModel::Background(int row, int column) const {
    // Row 3 in the sort column takes kBackgrounds[1][1], the darker green tint.
    return QBrush(kBackgrounds[row % 2][column == sortColumn_ ? 1 : 0]);
}

void TTaskListModel::ReportReadFailure(const QString& message) const {
    if (failureReported_)
        return;
    // Set before the report is queued, so that further failing cells in the same paint add no
    // reports.
    failureReported_ = true;
    // Runs from the event loop once data() has returned, not in the middle of a paint. The message
    // is captured by value because the exception is gone by then.
    QTimer::singleShot(0, [message] { ReportUnhandledError(message); });
}

bool TTaskListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Matches flags(), which makes only the subject cells checkable.
    if (role != Qt::CheckStateRole || index.column() != SubjectColumn)
        return false;
    const TXMLToDoType task = TaskAt(index.row());
    if (!task)
        return false;
    // Any state other than Checked, a partial one included, counts as unfinished.
    finisher_.SetFinished(task, Qt::CheckState(value.toInt()) == Qt::Checked);
    RepaintRow(index.row());
    return true;
}

QVariant TTaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    // Each caption is aligned as its column's cells.
    if (role == Qt::TextAlignmentRole)
        return ColumnAlignment(section);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case SubjectColumn:
        return QStringLiteral("Subject");
    case CategoryColumn:
        return narrowCategory_ ? QStringLiteral("Cat") : QStringLiteral("Category");
    case PriorityColumn:
        return narrowPriority_ ? QStringLiteral("Pri") : QStringLiteral("Priority");
    case DueDateColumn:
        return QStringLiteral("Due Date");
    default:
        return {};
    }
}

Qt::ItemFlags TTaskListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Each cell can start a drag, whichever column the mouse is on; mimeData then reduces the
    // cells to rows.
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == SubjectColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QStringList TTaskListModel::mimeTypes() const {
    return {kRowsMimeType};
}

QMimeData* TTaskListModel::mimeData(const QModelIndexList& indexes) const {
    QStringList rows;
    // Selected rows arrive as one index per cell, so only the subject cell is counted. Rows 2 and
    // 5 selected across all four columns give eight indexes and the text "2,5". The numbers refer
    // to the current visible tasks and lose their meaning at the next SetVisibleTasks.
    for (const QModelIndex& index : indexes)
        if (index.column() == SubjectColumn)
            rows << QString::number(index.row());
    auto* data = new QMimeData;
    data->setData(kRowsMimeType, rows.join(QLatin1Char(',')).toUtf8());
    return data;
}
