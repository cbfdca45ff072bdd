#pragma once

#include "data/ToDoU.h"

#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The armed reminders of the task document in time order, kept in step
// with the document by listening to its changes: while nothing changes, a
// look at what is due is one comparison, and an edit of one task costs
// O(log n). Every task counts, on every tab, finished or not.
//
// The document stays the only copy: the index holds element handles and
// what it read from them, and reads a task again whenever anything below
// its element changes.
class TReminderIndex final : private TXMLChangeListener {
public:
    explicit TReminderIndex(TToDoDocument& document);
    ~TReminderIndex();
    TReminderIndex(const TReminderIndex&) = delete;
    TReminderIndex& operator=(const TReminderIndex&) = delete;

    struct TArmed {
        TXMLToDoType task;
        double time = 0;
        // The task asks for a tray balloon rather than the reminder window.
        bool balloon = false;
    };

    enum class Which { All, BalloonsOnly };
    // The armed reminders whose time is `now` or earlier, in task order,
    // but for the tasks `leaveOut` names: they cost nothing of the ordering,
    // which walks the whole list.
    std::vector<TArmed> DueAt(double now, Which which = Which::All,
                              const std::function<bool(pugi::xml_node)>& leaveOut = {});
    // The task's reminder when it is armed and its time is `now` or
    // earlier; none otherwise, and for an element no longer in the list.
    std::optional<TArmed> DueTask(pugi::xml_node task, double now);
    // The earliest time of an armed reminder; none when none is armed.
    std::optional<double> NextTime();
    // The tasks whose reminder cannot be read (missing, empty or not a
    // number), in task order.
    std::vector<TXMLToDoType> Unreadable();

private:
    using Node = pugi::xml_node_struct*;
    struct TEntry {
        double time;
        bool balloon;
    };

    void ElementChanged(pugi::xml_node element) override;
    void ItemAdded(pugi::xml_node collection, pugi::xml_node item) override;
    void ItemRemoving(pugi::xml_node collection, pugi::xml_node item) override;
    void TreeReplaced() override;

    // Brings the index in line with the document before it answers.
    void Update();
    void Rebuild();
    void Read(pugi::xml_node task);
    void Forget(Node task);
    Node TaskOf(pugi::xml_node element) const;
    // `tasks` in the order of the document's list.
    std::vector<Node> InTaskOrder(const std::unordered_set<Node>& tasks);
    TArmed Armed(Node task, const TEntry& entry);

    TToDoDocument& document_;
    pugi::xml_node taskData_;
    bool rebuildNeeded_ = true;
    // Set while the index reads a task: the elements a read creates are
    // not changes to follow.
    bool reading_ = false;
    quint64 seenGeneration_ = ~quint64(0);
    std::unordered_set<Node> changed_;
    std::unordered_map<Node, TEntry> armed_;
    std::set<std::pair<double, Node>> byTime_;
    std::unordered_set<Node> unreadable_;
};
