#pragma once

#include "data/ToDoU.h"

#include <QString>
#include <optional>
#include <vector>

// The fields the task list filters and sorts by, read from the task
// document as the list first needs them and kept until the document
// changes, so that switching tabs, filters and sort keys does not read
// every task again. Only the tab of every task is read for a rebuild; the
// other fields only for the tasks of the tab shown, so a start reads the
// other tabs' tasks no further than their tab.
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
    // One field of every task, read for a task when first asked for.
    template <class T> struct TColumn {
        std::vector<std::optional<T>> values;
        std::vector<bool> read;
    };

    void Refresh();
    TXMLToDoType Task(size_t position) const { return {items_[position], &document_}; }
    std::vector<size_t> Filter(int tab, const QString& categoryFilter);
    std::vector<size_t> Order(const std::vector<size_t>& positions, int sortKey, bool descending);

    template <class T, class Read>
    const std::optional<T>& At(TColumn<T>& column, size_t position, Read read);
    const std::optional<int>& TabAt(size_t position);
    const std::optional<QString>& CategoryAt(size_t position);
    const std::optional<QString>& SubjectAt(size_t position);
    const std::optional<int>& PriorityAt(size_t position);
    const std::optional<int>& DueDateAt(size_t position);

    // The choices and the result of the last rebuild: the start asks for
    // the same list twice, and so does every showing of the window.
    struct TLastList {
        quint64 generation = ~quint64(0);
        int tab = 0;
        QString categoryFilter;
        int sortKey = 0;
        bool descending = false;
        std::vector<TXMLToDoType> tasks;
    };

    TToDoDocument& document_;
    quint64 generation_ = ~quint64(0);
    std::vector<pugi::xml_node> items_;
    TColumn<int> tabs_;
    TColumn<QString> categories_;
    TColumn<QString> subjects_;
    TColumn<int> priorities_;
    TColumn<int> dueDates_;
    TLastList last_;
};
