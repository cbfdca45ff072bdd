#pragma once

#include "data/ToDoU.h"

#include <QString>
#include <functional>
#include <vector>

// Operations on the tasks of the task document that need no window.

// The caption of the category filter that lets every task through.
inline const QString kAllCategories = QStringLiteral("All");

// The tasks of `tab` that pass the category filter, in document order.
// Both comparisons are exact.
std::vector<TXMLToDoType> FilterVisibleTasks(const TXMLTaskDataType& tasks, int tab,
                                             const QString& categoryFilter);

// Removes that very task (the first position holding its element);
// nothing when the document no longer holds it. True when removed.
bool RemoveTask(const TXMLTaskDataType& tasks, const TXMLToDoType& task);

// Whether the document still holds the task: a handle kept across user
// actions is checked before it is used.
bool ContainsTask(const TXMLTaskDataType& tasks, const TXMLToDoType& task);

// Removes every finished task of the document, all tabs and categories,
// after `beforeRemoval` (which closes the task's notes) has run for it.
// Unfinished tasks keep their order, and so does a finished repeating task
// that has occurrences ahead. Gives the number removed.
int PurgeFinishedTasks(const TXMLTaskDataType& tasks,
                       const std::function<void(const TXMLToDoType&)>& beforeRemoval);

// The first category of the task document's list named exactly `name`.
TXMLCategoryType FindCategory(const TXMLCategoriesType& categories, const QString& name);
