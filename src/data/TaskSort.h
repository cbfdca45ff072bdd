#pragma once

// The order of the task list.
//
// The list has always been put in order by one exchange procedure over the
// m visible tasks X[0] ... X[m - 1]:
//
//     for i in 0 ... m - 1: for j in 0 ... m - 1:
//         if After(X[j], X[i]): exchange X[i] and X[j]
//
// where After(a, b) is "a's key is greater than b's" when ascending and
// "a's key is not greater than b's" when descending. The keys end in order;
// tasks with equal keys end in the procedure's own order, which users see
// and which is neither the previous order nor its reverse (equal tasks
// a, b, c stay a, b, c ascending and become c, a, b descending). The
// procedure makes m * m comparisons; the functions here give exactly the
// same order from one reading of each key and O(m log m) steps.

#include <algorithm>
#include <functional>
#include <type_traits>
#include <numeric>
#include <vector>

class TXMLToDoType;

// The sort keys, numbered as the entries of the sort menu.
namespace TaskSortKey {
constexpr int Subject = 0;  // letters A to Z taken as a to z, then by UTF-16 code units
constexpr int Category = 1; // exact, by UTF-16 code units
constexpr int Priority = 2;
constexpr int DueDate = 3; // the due day, -1 for a task without a due date
} // namespace TaskSortKey

// Puts `tasks` in the order of the exchange procedure for `sortKey`. Each
// task's key is read once, in list order, so the first task whose key
// cannot be read raises its TError, and the list is then left as it was.
// A sort key other than the four raises TError unless the list is empty
// (an empty list needs no comparison).
void SortVisibleTasks(std::vector<TXMLToDoType>& tasks, int sortKey, bool descending);

#include <QString>

namespace TaskSort {

// The comparison of Subject and Category keys: by UTF-16 code units.
bool GreaterByCodeUnits(QStringView a, QStringView b);
// A subject as the Subject key sees it: only A to Z made small.
QString FoldSubject(QString subject);


// The final order of the exchange procedure as a list of original
// positions (entry p is the position the p-th task had before), given
// each entry's rank from 0 to m - 1: equal keys have equal ranks, a
// greater key a greater rank.
//
// Each group of equal keys of the ascending order is turned either by
// moving its entries (cheap while the group turns little) or by working
// out the places where they went in (cheap however far it turns); the
// result is the same, and by default the cheaper way is taken per group.
enum class TGroupTurning { Cheaper, ByMoving, ByPlaces };
std::vector<int> OrderOfRanks(const std::vector<int>& ranks, bool descending,
                              TGroupTurning turning = TGroupTurning::Cheaper);

// Ranks 0, 1, ... for `keys`, where `greater(a, b)` says whether key a is
// greater than key b (a strict weak order).
template <class Key, class Greater>
std::vector<int> DenseRanks(const std::vector<Key>& keys, Greater greater) {
    if constexpr (std::is_integral_v<Key> && std::is_same_v<Greater, std::greater<Key>>) {
        std::vector<int> ranks(keys.size());
        if (keys.empty())
            return ranks;
        // Whole numbers close together (priorities, days): count them.
        const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
        const long long span = (long long)(*high) - (long long)(*low);
        if (span < (long long)(4 * keys.size() + 1024)) {
            std::vector<int> rankOf(size_t(span) + 1, 0);
            for (const Key key : keys)
                rankOf[size_t(key - *low)] = 1;
            int rank = 0;
            for (int& slot : rankOf)
                slot = slot ? rank++ : rank;
            for (size_t k = 0; k < keys.size(); ++k)
                ranks[k] = rankOf[size_t(keys[k] - *low)];
            return ranks;
        }
        // Otherwise rank by the sorted distinct values, which is far
        // kinder to the cache than sorting positions.
        std::vector<Key> distinct(keys);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (size_t k = 0; k < keys.size(); ++k)
            ranks[k] = int(std::lower_bound(distinct.begin(), distinct.end(), keys[k]) - distinct.begin());
        return ranks;
    }
    std::vector<int> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&](int a, int b) { return greater(keys[size_t(b)], keys[size_t(a)]); });
    std::vector<int> ranks(keys.size());
    int rank = 0;
    for (size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && greater(keys[size_t(byKey[k])], keys[size_t(byKey[k - 1])]))
            ++rank;
        ranks[size_t(byKey[k])] = rank;
    }
    return ranks;
}

// The final order of the exchange procedure over texts compared by
// GreaterByCodeUnits, as a list of original positions.
std::vector<int> SortOrderOfTexts(const std::vector<QStringView>& keys, bool descending);

// The final order of the exchange procedure over `keys`, as a list of
// original positions.
template <class Key, class Greater>
std::vector<int> SortOrder(const std::vector<Key>& keys, bool descending, Greater greater) {
    return OrderOfRanks(DenseRanks(keys, greater), descending);
}

} // namespace TaskSort
