#pragma once

#include "data/ToDoU.h"

// How a dialog takes the user to a task in the main window: to its tab,
// then to its row.
class TTaskNavigator {
public:
    virtual int TabCount() const = 0;
    // Selects tab `tab` as a click on it would; the list is rebuilt.
    virtual void SelectTab(int tab) = 0;
    // Selects the row that shows `task`; false when the list does not show
    // it (its category is filtered out).
    virtual bool SelectTaskRow(const TXMLToDoType& task) = 0;

protected:
    ~TTaskNavigator() = default;
};
