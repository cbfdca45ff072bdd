#include "data/TaskFieldCache.h"

#include "data/TaskOperations.h"
#include "data/TaskSort.h"
#include "data/ValueForms.h"
#include "util/Error.h"

#include <deque>

namespace {

std::optional<int> PresentInteger(pugi::xml_node element, const char* name) {
    const std::optional<std::string_view> text = PresentText(element, name);
    int value = 0;
    if (!text || !ValueForms::TryParseInteger(*text, value))
        return std::nullopt;
    return value;
}

template <class T, class Read>
std::vector<std::optional<T>> ReadColumn(const std::vector<pugi::xml_node>& items, Read read) {
    std::vector<std::optional<T>> column;
    column.reserve(items.size());
    for (const pugi::xml_node item : items)
        column.push_back(read(item));
    return column;
}

// The cached value, or the value read the ordinary way when the cache
// could not take it.
template <class T, class Read>
T ValueAt(const std::vector<std::optional<T>>& column, size_t position, Read readDirectly) {
    const std::optional<T>& cached = column[position];
    return cached ? *cached : readDirectly();
}

} // namespace

void TTaskFieldCache::Refresh() {
    if (generation_ == document_.Generation())
        return;
    items_ = document_.ToDoData().TaskData().Items();
    tabs_.reset();
    categories_.reset();
    subjects_.reset();
    priorities_.reset();
    dueDates_.reset();
    // Reaching TaskData may itself have created it.
    generation_ = document_.Generation();
}

const TTaskFieldCache::Column<int>& TTaskFieldCache::Tabs() {
    if (!tabs_)
        tabs_ = ReadColumn<int>(items_, [](pugi::xml_node item) { return PresentInteger(item, "Tab"); });
    return *tabs_;
}

const TTaskFieldCache::Column<QString>& TTaskFieldCache::Categories() {
    if (!categories_)
        categories_ = ReadColumn<QString>(
            items_, [](pugi::xml_node item) { return PresentString(item, "Category"); });
    return *categories_;
}

const TTaskFieldCache::Column<QString>& TTaskFieldCache::Subjects() {
    if (!subjects_)
        subjects_ = ReadColumn<QString>(items_, [](pugi::xml_node item) -> std::optional<QString> {
            std::optional<QString> subject = PresentString(item, "Subject");
            if (subject)
                return TaskSort::FoldSubject(std::move(*subject));
            return std::nullopt;
        });
    return *subjects_;
}

const TTaskFieldCache::Column<int>& TTaskFieldCache::Priorities() {
    if (!priorities_)
        priorities_ = ReadColumn<int>(
            items_, [](pugi::xml_node item) { return PresentInteger(item, "Priority"); });
    return *priorities_;
}

const TTaskFieldCache::Column<int>& TTaskFieldCache::DueDates() {
    if (!dueDates_)
        dueDates_ = ReadColumn<int>(items_, [](pugi::xml_node item) -> std::optional<int> {
            const std::optional<int> used = PresentInteger(item, "UseDueDate");
            if (!used)
                return std::nullopt;
            if (*used == 0)
                return -1;
            return PresentInteger(item, "DueDate");
        });
    return *dueDates_;
}

std::vector<size_t> TTaskFieldCache::Filter(int tab, const QString& categoryFilter) {
    const bool filtered = categoryFilter != kAllCategories;
    std::vector<size_t> visible;
    for (size_t position = 0; position < items_.size(); ++position) {
        const TXMLToDoType task = Task(position);
        if (ValueAt(Tabs(), position, [&] { return task.Tab(); }) != tab)
            continue;
        if (filtered &&
            ValueAt(Categories(), position, [&] { return task.Category(); }) != categoryFilter)
            continue;
        visible.push_back(position);
    }
    return visible;
}

std::vector<size_t> TTaskFieldCache::Order(const std::vector<size_t>& positions, int sortKey,
                                           bool descending) {
    if (positions.empty())
        return positions;
    const auto keysOf = [&](const auto& column, auto readDirectly) {
        using Key = typename std::decay_t<decltype(column)>::value_type::value_type;
        std::vector<Key> keys;
        keys.reserve(positions.size());
        for (size_t position : positions)
            keys.push_back(ValueAt(column, position, [&] { return readDirectly(Task(position)); }));
        return keys;
    };
    // Texts are sorted as views of the kept ones; a text the cache could
    // not take is read into `read` (a deque, so the views stay valid).
    std::deque<QString> read;
    const auto textsOf = [&](const Column<QString>& column, auto readDirectly) {
        std::vector<QStringView> texts;
        texts.reserve(positions.size());
        for (size_t position : positions) {
            const std::optional<QString>& cached = column[position];
            texts.push_back(cached ? QStringView(*cached)
                                   : QStringView(read.emplace_back(readDirectly(Task(position)))));
        }
        return texts;
    };
    std::vector<int> order;
    switch (sortKey) {
    case TaskSortKey::Subject:
        order = TaskSort::SortOrderOfTexts(
            textsOf(Subjects(), [](const TXMLToDoType& t) { return TaskSort::FoldSubject(t.Subject()); }),
            descending);
        break;
    case TaskSortKey::Category:
        order = TaskSort::SortOrderOfTexts(
            textsOf(Categories(), [](const TXMLToDoType& t) { return t.Category(); }), descending);
        break;
    case TaskSortKey::Priority:
        order = TaskSort::SortOrder(keysOf(Priorities(), [](const TXMLToDoType& t) { return t.Priority(); }),
                                    descending, std::greater<int>());
        break;
    case TaskSortKey::DueDate:
        order = TaskSort::SortOrder(
            keysOf(DueDates(), [](const TXMLToDoType& t) { return t.UseDueDate() ? t.DueDate() : -1; }),
            descending, std::greater<int>());
        break;
    default:
        throw TError(QStringLiteral("Oops. This must not happen!"));
    }
    std::vector<size_t> sorted;
    sorted.reserve(order.size());
    for (int index : order)
        sorted.push_back(positions[size_t(index)]);
    return sorted;
}

std::vector<TXMLToDoType> TTaskFieldCache::VisibleTasks(int tab, const QString& categoryFilter,
                                                        int sortKey, bool descending) {
    Refresh();
    const std::vector<size_t> order = Order(Filter(tab, categoryFilter), sortKey, descending);
    std::vector<TXMLToDoType> tasks;
    tasks.reserve(order.size());
    for (size_t position : order)
        tasks.push_back(Task(position));
    return tasks;
}
