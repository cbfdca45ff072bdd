#pragma once

#include "data/ToDoU.h"
#include "util/Clock.h"

class TTaskFinisher;

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <vector>

// The rows of the task list: row r shows VisibleTasks[r]. The model holds
// only references to the tasks' elements and reads each cell from the
// document when it is painted.
class TTaskListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { SubjectColumn, CategoryColumn, PriorityColumn, DueDateColumn, ColumnCount };
    static inline const QString kRowsMimeType = QStringLiteral("application/x-tasklume-task-rows");

    // Overdue means due before the clock's today. The check boxes finish
    // and unfinish tasks through `finisher`.
    TTaskListModel(TToDoDocument& tasks, const TClock& clock, TTaskFinisher& finisher,
                   QObject* parent = nullptr);

    void SetVisibleTasks(std::vector<TXMLToDoType> tasks);
    const std::vector<TXMLToDoType>& VisibleTasks() const { return visible_; }
    TXMLToDoType TaskAt(int row) const;

    // The sort column gets the highlighted background.
    void SetSortColumn(int column);
    int SortColumn() const { return sortColumn_; }
    // The narrow headers ("Cat", "Pri") and whether priorities show text.
    void SetNarrowHeaders(bool category, bool priority);
    void SetPriorityTextShown(bool shown);
    // Repaints one row after its task changed in place.
    void RepaintRow(int row);
    // Whether the row's check box shows the task finished: it is, or it
    // just moved on to its next occurrence.
    bool ShowsFinished(const TXMLToDoType& task) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QVariant CellData(const TXMLToDoType& task, int row, int column, int role) const;
    QString CellText(const TXMLToDoType& task, int column) const;
    QString SpokenText(const TXMLToDoType& task, int column) const;
    QString SpokenState(const TXMLToDoType& task) const;
    bool IsOverdue(const TXMLToDoType& task) const;
    QVariant CellIcon(const TXMLToDoType& task, int column) const;
    QVariant ToolTip(const TXMLToDoType& task, int column) const;
    // A list holds few rules: each is put into words once, as a screen
    // reader hears it and as its tooltip shows it.
    struct TRepeatWords {
        QString sentence; // "repeats every week on Monday"
        QString tip;      // "Repeats every week on Monday"
    };
    const TRepeatWords& RepeatWordsOf(const TXMLToDoType& task) const;
    QVariant TextColor(const TXMLToDoType& task, int column) const;
    QVariant Background(int row, int column) const;
    void ReportReadFailure(const QString& message) const;

    TToDoDocument& tasks_;
    std::vector<TXMLToDoType> visible_;
    int sortColumn_ = SubjectColumn;
    bool narrowCategory_ = false;
    bool narrowPriority_ = false;
    bool priorityTextShown_ = true;
    const TClock& clock_;
    TTaskFinisher& finisher_;
    mutable bool failureReported_ = false;
    mutable QHash<QByteArray, TRepeatWords> repeatWords_;
};
