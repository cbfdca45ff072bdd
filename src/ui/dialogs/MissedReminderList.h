#pragma once

#include "data/ToDoU.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of the list of missed reminders: each task once, with its
// subject and when its reminder came due, the newest first. Answering
// rows sets their reminders and takes them off the list.
class TMissedReminderList final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { SubjectColumn, DueColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Lists the tasks, each once, the newest reminder first; tasks due at
    // the same moment keep their order.
    void SetTasks(const std::vector<TXMLToDoType>& tasks);
    int Count() const { return int(rows_.size()); }
    TXMLToDoType Task(int row) const { return rows_.at(std::size_t(row)).task; }
    // The rows' tasks in row order.
    std::vector<TXMLToDoType> Tasks() const;

    // Applies the choice at `choice` of the reminder window's "Remind me
    // again in" to the rows (at `now`, in days) and takes them off the
    // list. A reminder that was off when listed (a balloon's, which goes
    // off as it shows) is armed again by a choice of minutes.
    void Answer(std::vector<int> rows, int choice, double now);
    // The task's subject and time may have changed in the editor.
    void Reread(int row);
    // The task is about to leave the document: its row goes.
    void ForgetTask(const TXMLToDoType& task);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // When the reminder came due, as the list shows it.
    static QString DueText(double time);

private:
    struct TRow {
        TXMLToDoType task;
        QString subject;
        double due = 0;
        bool armedWhenListed = false;
    };
    static TRow Read(const TXMLToDoType& task);

    std::vector<TRow> rows_;
};
