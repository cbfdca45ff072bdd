/*
 * Produces the list of tasks to show for a tab, category and sort key, reading task fields into
 * columns only as they are asked for. VisibleTasks returns its last result when neither the
 * document's generation nor the choices have changed; otherwise Refresh drops outdated columns,
 * Filter picks positions and Order sorts them. A position is an index into items_ and into each
 * column alike, so Refresh has to run before positions are used, and positions lose their meaning
 * once it reloads items_.
 */
#include "data/TaskFieldCache.h"

#include "data/TaskOperations.h"
#include "data/TaskSort.h"
#include "data/ValueForms.h"
#include "util/Error.h"

#include <deque>

namespace {

// A missing element and text that is not an integer both give nullopt, which sends the caller to
// the direct read, where the two cases are told apart.
std::optional<int> PresentInteger(pugi::xml_node element, const char* name) {
    const std::optional<std::string_view> text = PresentText(element, name);
    int value = 0;
    if (!text || !ValueForms::TryParseInteger(*text, value))
        return std::nullopt;
    return value;
}

// The cached value, or the value read the ordinary way when the cache
// could not take it.
template <class T, class Read> T ValueAt(const std::optional<T>& cached, Read readDirectly) {
    // readDirectly runs only when nothing is cached. It may add an element to the document, so it
    // must not be called just to have a fallback ready.
    return cached ? *cached : readDirectly();
}

} // namespace

void TTaskFieldCache::Refresh() {
    // While the generation stands still, the nodes in items_ and the values in the columns still
    // match the document.
    if (generation_ == document_.Generation())
        return;
    items_ = document_.ToDoData().TaskData().Items();
    // The columns have to be emptied, not just left to be overwritten: At recognises a fresh
    // column by its size alone, so an old one would pass for current whenever the number of tasks
    // stayed the same.
    tabs_ = {};
    categories_ = {};
    subjects_ = {};
    priorities_ = {};
    dueDates_ = {};
    // Reaching TaskData may itself have created it.
    generation_ = document_.Generation();
}

// Returns the kept value for a position, reading it on first request. The position must be below
// items_.size(). The reference points into the column and holds until Refresh resets it, which
// Order relies on for its text views.
template <class T, class Read>
const std::optional<T>& TTaskFieldCache::At(TColumn<T>& column, size_t position, Read read) {
    // A column takes room only once a rebuild needs it.
    if (column.read.size() != items_.size()) {
        column.values.assign(items_.size(), std::nullopt);
        column.read.assign(items_.size(), false);
    }
    // The separate flag tells "not read yet" from "read, but nothing usable found"; with the empty
    // optional alone, such a task would be read again on each request.
    if (!column.read[position]) {
        column.values[position] = read(items_[position]);
        column.read[position] = true;
    }
    return column.values[position];
}

const std::optional<int>& TTaskFieldCache::TabAt(size_t position) {
    return At(tabs_, position, [](pugi::xml_node item) { return PresentInteger(item, "Tab"); });
}

const std::optional<QString>& TTaskFieldCache::CategoryAt(size_t position) {
    return At(categories_, position,
              [](pugi::xml_node item) { return PresentString(item, "Category"); });
}

const std::optional<QString>& TTaskFieldCache::SubjectAt(size_t position) {
    // The folded form is what is kept, so sorting again needs no new folding. Order folds its
    // direct reads in the same way, so that both kinds compare alike.
    return At(subjects_, position, [](pugi::xml_node item) -> std::optional<QString> {
        std::optional<QString> subject = PresentString(item, "Subject");
        if (subject)
            return TaskSort::FoldSubject(std::move(*subject));
        return std::nullopt;
    });
}

const std::optional<int>& TTaskFieldCache::PriorityAt(size_t position) {
    return At(priorities_, position,
              [](pugi::xml_node item) { return PresentInteger(item, "Priority"); });
}

const std::optional<int>& TTaskFieldCache::DueDateAt(size_t position) {
    // Combines two elements into one sort key. UseDueDate 0 gives -1 without a look at DueDate, so
    // a missing or unreadable date does not matter there. Without a usable UseDueDate the result
    // is empty, and the direct read in Order, which forms the key by the same rule, takes over.
    return At(dueDates_, position, [](pugi::xml_node item) -> std::optional<int> {
        const std::optional<int> used = PresentInteger(item, "UseDueDate");
        if (!used)
            return std::nullopt;
        if (*used == 0)
            return -1;
        return PresentInteger(item, "DueDate");
    });
}

std::vector<size_t> TTaskFieldCache::Filter(int tab, const QString& categoryFilter) {
    const bool filtered = categoryFilter != kAllCategories;
    std::vector<size_t> visible;
    for (size_t position = 0; position < items_.size(); ++position) {
        const TXMLToDoType task = Task(position);
        // The tab is tested first, so the category of a task on another tab is not read at all.
        if (ValueAt(TabAt(position), [&] { return task.Tab(); }) != tab)
            continue;
        // Testing `filtered` first spares reading any category here while all of them are shown.
        if (filtered &&
            ValueAt(CategoryAt(position), [&] { return task.Category(); }) != categoryFilter)
            continue;
        visible.push_back(position);
    }
    return visible;
}

std::vector<size_t> TTaskFieldCache::Order(const std::vector<size_t>& positions, int sortKey,
                                           bool descending) {
    // Comes before the sort key is looked at, so an unknown key raises the error below only when
    // there is something to sort.
    if (positions.empty())
        return positions;
    // Collects one number per entry of `positions`, in the same order, so an index into the keys
    // is also an index into `positions`. cachedAt is a pointer to one of the ...At methods.
    const auto keysOf = [&](auto cachedAt, auto readDirectly) {
        std::vector<int> keys;
        keys.reserve(positions.size());
        for (size_t position : positions)
            keys.push_back(
                ValueAt((this->*cachedAt)(position), [&] { return readDirectly(Task(position)); }));
        return keys;
    };
    // Texts are sorted as views of the kept ones; a text the cache could
    // not take is read into `read` (a deque, so the views stay valid).
    std::deque<QString> read;
    const auto textsOf = [&](auto cachedAt, auto readDirectly) {
        std::vector<QStringView> texts;
        texts.reserve(positions.size());
        for (size_t position : positions) {
            // The views point into the column's own strings. These stay in place, because the
            // column gets its full size on the first request and items_ does not change while
            // Order runs.
            const std::optional<QString>& cached = (this->*cachedAt)(position);
            texts.push_back(cached ? QStringView(*cached)
                                   : QStringView(read.emplace_back(readDirectly(Task(position)))));
        }
        return texts;
    };
    std::vector<int> order;
    switch (sortKey) {
    case TaskSortKey::Subject:
        order = TaskSort::SortOrderOfTexts(
            textsOf(&TTaskFieldCache::SubjectAt,
                    [](const TXMLToDoType& t) { return TaskSort::FoldSubject(t.Subject()); }),
            descending);
        break;
    case TaskSortKey::Category:
        order =
            TaskSort::SortOrderOfTexts(textsOf(&TTaskFieldCache::CategoryAt,
                                               [](const TXMLToDoType& t) { return t.Category(); }),
                                       descending);
        break;
    case TaskSortKey::Priority:
        order = TaskSort::SortOrder(keysOf(&TTaskFieldCache::PriorityAt,
                                           [](const TXMLToDoType& t) { return t.Priority(); }),
                                    descending, std::greater<int>());
        break;
    case TaskSortKey::DueDate:
        order = TaskSort::SortOrder(
            keysOf(&TTaskFieldCache::DueDateAt,
                   [](const TXMLToDoType& t) { return t.UseDueDate() ? t.DueDate() : -1; }),
            descending, std::greater<int>());
        break;
    default:
        throw TError(QStringLiteral("Oops. This must not happen!"));
    }
    std::vector<size_t> sorted;
    sorted.reserve(order.size());
    // The sort returns indexes into `positions`, not positions themselves: with positions 2, 5, 9
    // and order 1, 2, 0 the result is 5, 9, 2.
    for (int index : order)
        sorted.push_back(positions[size_t(index)]);
    return sorted;
}

std::vector<TXMLToDoType> TTaskFieldCache::VisibleTasks(int tab, const QString& categoryFilter,
                                                        int sortKey, bool descending) {
    // The generation is part of the comparison, so any change that moves it forces a rebuild even
    // for the same choices.
    const bool same = last_.generation == document_.Generation() && last_.tab == tab &&
                      last_.categoryFilter == categoryFilter && last_.sortKey == sortKey &&
                      last_.descending == descending;
    if (same)
        return last_.tasks;
    // Marks the last result as void before the rebuild starts. Should a read or the sort throw,
    // the next call builds the list again instead of finding a half-replaced state.
    last_.generation = ~quint64(0);
    Refresh();
    // Filter runs on the items that Refresh has just brought up to date, and Order then sorts only
    // the positions that passed.
    const std::vector<size_t> order = Order(Filter(tab, categoryFilter), sortKey, descending);
    std::vector<TXMLToDoType> tasks;
    tasks.reserve(order.size());
    for (size_t position : order)
        tasks.push_back(Task(position));
    // The reads may have created elements a task lacked: the list stands
    // for the document as it is now.
    last_ = {document_.Generation(), tab, categoryFilter, sortKey, descending, tasks};
    // generation_ still holds the value from Refresh. If the reads above moved the document's
    // generation, the same choices are served from last_, while other choices make Refresh load
    // the columns anew.
    return tasks;
}
