/*
 * Walks the item lists of the task document and wraps an element in its binding class to test it.
 * Tasks are told apart by their XML element, not by their content, and RemoveTask relies on
 * ContainsTask for that.
 */
#include "data/TaskOperations.h"

#include "data/TaskRepeat.h"

#include <algorithm>

std::vector<TXMLToDoType> FilterVisibleTasks(const TXMLTaskDataType& tasks, int tab,
                                             const QString& categoryFilter) {
    std::vector<TXMLToDoType> visible;
    const bool filtered = categoryFilter != kAllCategories;
    for (const pugi::xml_node element : tasks.Items()) {
        const TXMLToDoType task(element, tasks.Document());
        if (task.Tab() != tab)
            continue;
        if (filtered && task.Category() != categoryFilter)
            continue;
        visible.push_back(task);
    }
    return visible;
}

bool RemoveTask(const TXMLTaskDataType& tasks, const TXMLToDoType& task) {
    // A task the document no longer holds ends here as false and never reaches Remove.
    if (!ContainsTask(tasks, task))
        return false;
    tasks.Remove(task);
    return true;
}

bool ContainsTask(const TXMLTaskDataType& tasks, const TXMLToDoType& task) {
    const std::vector<pugi::xml_node>& items = tasks.Items();
    // Comparing pugi nodes compares the elements they point to, so another task with the same
    // texts does not count.
    return std::find(items.begin(), items.end(), task.Element()) != items.end();
}

int PurgeFinishedTasks(const TXMLTaskDataType& tasks,
                       const std::function<void(const TXMLToDoType&)>& beforeRemoval) {
    return tasks.RemoveWhere([&](const TXMLToDoType& task) {
        // A repeating task finished as a whole elsewhere still has days
        // ahead: purging it would lose the series.
        if (!task.Completed() || HasOccurrenceAhead(task))
            return false;
        // Called only after both tests have passed, so a task that stays is never handed to it.
        beforeRemoval(task);
        return true;
    });
}

TXMLCategoryType FindCategory(const TXMLCategoriesType& categories, const QString& name) {
    for (const pugi::xml_node element : categories.Items()) {
        const TXMLCategoryType category(element, categories.Document());
        if (category.Name() == name)
            return category;
    }
    // No match gives a default-constructed category, not an error.
    return {};
}
