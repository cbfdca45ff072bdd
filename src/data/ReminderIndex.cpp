#include "data/ReminderIndex.h"

#include "util/Error.h"

#include <cstring>

TReminderIndex::TReminderIndex(TToDoDocument& document) : document_(document) {
    document_.AddListener(this);
}

TReminderIndex::~TReminderIndex() {
    document_.RemoveListener(this);
}

std::vector<TReminderIndex::TArmed>
TReminderIndex::DueAt(double now, Which which,
                      const std::function<bool(pugi::xml_node)>& leaveOut) {
    Update();
    std::unordered_set<Node> due;
    for (auto it = byTime_.begin(); it != byTime_.end() && it->first <= now; ++it)
        if ((which == Which::All || armed_.at(it->second).balloon) &&
            !(leaveOut && leaveOut(pugi::xml_node(it->second))))
            due.insert(it->second);
    std::vector<TArmed> result;
    result.reserve(due.size());
    for (Node task : InTaskOrder(due))
        result.push_back(Armed(task, armed_.at(task)));
    return result;
}

std::optional<TReminderIndex::TArmed> TReminderIndex::DueTask(pugi::xml_node task, double now) {
    Update();
    const auto found = armed_.find(task.internal_object());
    if (found == armed_.end() || found->second.time > now)
        return std::nullopt;
    return Armed(found->first, found->second);
}

std::optional<double> TReminderIndex::NextTime() {
    Update();
    if (byTime_.empty())
        return std::nullopt;
    return byTime_.begin()->first;
}

std::vector<TXMLToDoType> TReminderIndex::Unreadable() {
    Update();
    std::vector<TXMLToDoType> result;
    for (Node task : InTaskOrder(unreadable_))
        result.emplace_back(pugi::xml_node(task), &document_);
    return result;
}

void TReminderIndex::ElementChanged(pugi::xml_node element) {
    if (rebuildNeeded_ || reading_)
        return;
    if (const Node task = TaskOf(element))
        changed_.insert(task);
}

void TReminderIndex::ItemAdded(pugi::xml_node collection, pugi::xml_node item) {
    if (!rebuildNeeded_ && collection == taskData_)
        changed_.insert(item.internal_object());
}

// At once, not at the next look: the element is about to go, and a new one
// may take its place in memory.
void TReminderIndex::ItemRemoving(pugi::xml_node collection, pugi::xml_node item) {
    if (rebuildNeeded_ || collection != taskData_)
        return;
    changed_.erase(item.internal_object());
    Forget(item.internal_object());
}

void TReminderIndex::TreeReplaced() {
    rebuildNeeded_ = true;
    changed_.clear();
    armed_.clear();
    byTime_.clear();
    unreadable_.clear();
    taskData_ = {};
}

void TReminderIndex::Update() {
    if (document_.Generation() == seenGeneration_)
        return;
    if (rebuildNeeded_) {
        Rebuild();
    } else {
        const std::unordered_set<Node> changed = std::move(changed_);
        changed_.clear();
        for (Node task : changed)
            Read(pugi::xml_node(task));
    }
    // Reading creates the elements a task lacks; that is no change to follow.
    seenGeneration_ = document_.Generation();
}

void TReminderIndex::Rebuild() {
    TreeReplaced();
    rebuildNeeded_ = false;
    if (!document_.IsLoaded())
        return;
    reading_ = true;
    const TXMLTaskDataType tasks = document_.ToDoData().TaskData();
    reading_ = false;
    taskData_ = tasks.Element();
    for (const pugi::xml_node task : tasks.Items())
        Read(task);
}

// The reads are those of firing a reminder, so that a reminder that would
// fail there counts as unreadable here rather than failing once a second.
void TReminderIndex::Read(pugi::xml_node element) {
    Forget(element.internal_object());
    reading_ = true;
    try {
        const TXMLReminderType reminder = TXMLToDoType(element, &document_).Reminder();
        if (reminder.Enabled()) {
            reminder.UseSound();
            const bool balloon = reminder.SysTrayNotify() != 0;
            const double time = reminder.Time();
            armed_.emplace(element.internal_object(), TEntry{time, balloon});
            byTime_.emplace(time, element.internal_object());
        }
    } catch (const TError&) {
        unreadable_.insert(element.internal_object());
    }
    reading_ = false;
}

void TReminderIndex::Forget(Node task) {
    unreadable_.erase(task);
    const auto found = armed_.find(task);
    if (found == armed_.end())
        return;
    byTime_.erase({found->second.time, task});
    armed_.erase(found);
}

// The task whose subtree holds `element`; null outside the task list.
TReminderIndex::Node TReminderIndex::TaskOf(pugi::xml_node element) const {
    if (!taskData_)
        return nullptr;
    for (pugi::xml_node node = element; node; node = node.parent())
        if (node.parent() == taskData_)
            return std::strcmp(node.name(), TXMLToDoType::kElementName) == 0
                       ? node.internal_object()
                       : nullptr;
    return nullptr;
}

// Tasks are only ever appended, but their order is the list's and not
// the order in which the index met them: it is read from the list when
// more than one task is asked for.
std::vector<TReminderIndex::Node>
TReminderIndex::InTaskOrder(const std::unordered_set<Node>& tasks) {
    std::vector<Node> ordered;
    if (tasks.size() <= 1) {
        ordered.assign(tasks.begin(), tasks.end());
        return ordered;
    }
    ordered.reserve(tasks.size());
    const TXMLTaskDataType list(taskData_, &document_);
    for (const pugi::xml_node task : list.Items())
        if (tasks.count(task.internal_object()))
            ordered.push_back(task.internal_object());
    return ordered;
}

TReminderIndex::TArmed TReminderIndex::Armed(Node task, const TEntry& entry) {
    return {TXMLToDoType(pugi::xml_node(task), &document_), entry.time, entry.balloon};
}
