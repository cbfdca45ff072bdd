#pragma once

#include "data/ToDoU.h"

#include <QString>
#include <optional>
#include <vector>

// The fields the task list filters and sorts by, read once from the task
// document and kept until the document changes, so that switching tabs,
// filters and sort keys does not read every task again.
//
// The results equal FilterVisibleTasks followed by SortVisibleTasks in
// every respect: a value the cache cannot take as it stands (a missing
// element, text that is not a number) is read through the binding classes
// at the moment the list needs it, which creates the element or raises the
// same error as a direct read would.
class TTaskFieldCache {
public:
    explicit TTaskFieldCache(TToDoDocument& document) : document_(document) {}

    // The tasks of `tab` that pass the category filter, in document order,
    // then put in the list's exact order by `sortKey`.
    std::vector<TXMLToDoType> VisibleTasks(int tab, const QString& categoryFilter, int sortKey,
                                           bool descending);

private:
    template <class T> using Column = std::vector<std::optional<T>>;

    void Refresh();
    TXMLToDoType Task(size_t position) const { return {items_[position], &document_}; }
    std::vector<size_t> Filter(int tab, const QString& categoryFilter);
    std::vector<size_t> Order(const std::vector<size_t>& positions, int sortKey, bool descending);

    const Column<int>& Tabs();
    const Column<QString>& Categories();
    const Column<QString>& Subjects();
    const Column<int>& Priorities();
    const Column<int>& DueDates();

    TToDoDocument& document_;
    quint64 generation_ = ~quint64(0);
    std::vector<pugi::xml_node> items_;
    std::optional<Column<int>> tabs_;
    std::optional<Column<QString>> categories_;
    std::optional<Column<QString>> subjects_;
    std::optional<Column<int>> priorities_;
    std::optional<Column<int>> dueDates_;
};
