#include "data/TaskSort.h"

#include "data/ToDoU.h"
#include "util/Error.h"

#include <QString>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

// How the exchange procedure moves the entries, and how its result is
// computed here without running it. Ranks stand for the keys.
//
// Ascending (exchange when X[j] is greater than X[i]):
// - Pass i = 0 keeps the running maximum in X[0]: each entry greater than
//   the one held there is exchanged with it. X[0] ends with the first entry
//   of the greatest key; every other entry that was taken leaves behind the
//   one held before it.
// - Pass i >= 1 finds X[0 ... i-1] in order, ending with a greatest key.
//   The entry v in X[i] is carried up: at the first entry greater than v,
//   v is left there and that entry is held; at the first entry of each
//   later, greater key the held entry is exchanged again. Nothing beyond i
//   is greater than the held entry, which ends in X[i]. So v goes in after
//   every key not greater than its own, and each group of equal keys
//   greater than v turns by one: its first entry moves to its end.
//   Entries beyond i never move after pass 0.
// Taken alone, each group is thus built by appending its entries in the
// order of the passes, and turned by one for every later pass of a smaller
// key. The group is kept as a circle with a front mark: a turn moves the
// mark on, an append puts the entry just before the front. From the counts
// of turns follow the places where the entries went into the circle, and
// from those places, taken backwards, the circle itself.
//
// Descending (exchange when X[j] is not greater than X[i]) is the same
// procedure over the reversed keys with the exchange also for equal keys:
// - Pass 0 leaves in X[0] the last entry of the greatest reversed key.
// - Pass i >= 1 puts v before the entries equal to it and moves all later
//   ones of the prefix on by one; the prefix's last entry (a greatest key)
//   is held in X[i]. Then every entry beyond i with the greatest key is
//   exchanged with the held one, so these entries rotate through X[i].
//   Entries of other keys beyond i never move after pass 0.
// So every group but the greatest ends in the reverse order of its passes.
// The greatest group, in position order, is a fixed head followed by a
// circle (at first the whole group, its front the entry in X[0]): every
// pass moves the front one step back, and a pass whose entry has the
// greatest key first takes the entry after the front out of the circle and
// puts it at the start of the head. The last entry left in the circle
// ends the group.

namespace {

// Counts per index over 0 ... size - 1 (a Fenwick tree).
class TCountTree {
public:
    explicit TCountTree(int size) : tree_(size_t(size) + 1, 0) {}

    void Add(int index, int amount) {
        for (int node = index + 1; node < int(tree_.size()); node += node & -node)
            tree_[size_t(node)] += amount;
    }

    // The sum of the counts at indexes below `index`.
    int CountBelow(int index) const {
        int sum = 0;
        for (int node = index; node > 0; node -= node & -node)
            sum += tree_[size_t(node)];
        return sum;
    }

private:
    std::vector<int> tree_;
};

// Free slots 0 ... size - 1, all free at the start; takes the k-th free
// one (from 0) in a single walk from the root of a complete binary tree of
// counts, without a branch that depends on the data.
class TFreeSlots {
public:
    explicit TFreeSlots(int size) {
        while (leaves_ < size)
            leaves_ *= 2;
        counts_.assign(size_t(2 * leaves_), 0);
        for (int slot = 0; slot < size; ++slot)
            counts_[size_t(leaves_ + slot)] = 1;
        for (int node = leaves_ - 1; node >= 1; --node)
            counts_[size_t(node)] = counts_[size_t(2 * node)] + counts_[size_t(2 * node + 1)];
    }

    int TakeFree(int k) {
        int node = 1;
        while (node < leaves_) {
            --counts_[size_t(node)];
            const int left = counts_[size_t(2 * node)];
            const int right = left <= k;
            k -= right * left;
            node = 2 * node + right;
        }
        --counts_[size_t(node)];
        return node - leaves_;
    }

private:
    int leaves_ = 1;
    std::vector<int> counts_;
};

// Pass i = 0: the positions after it, as original positions.
std::vector<int> FirstPass(const std::vector<int>& ranks, bool alsoWhenEqual) {
    std::vector<int> entries(ranks.size());
    std::iota(entries.begin(), entries.end(), 0);
    for (size_t j = 1; j < entries.size(); ++j) {
        const int candidate = ranks[size_t(entries[j])];
        const int held = ranks[size_t(entries[0])];
        if (candidate > held || (alsoWhenEqual && candidate == held))
            std::swap(entries[0], entries[j]);
    }
    return entries;
}

// Where the entries start in the order when the groups are laid out by
// rank, from rank 0: the group of rank r fills [start[r], start[r + 1]).
std::vector<int> GroupStarts(const std::vector<int>& ranks, int groupCount) {
    std::vector<int> start(size_t(groupCount) + 1, 0);
    for (int rank : ranks)
        ++start[size_t(rank) + 1];
    for (size_t r = 0; r < size_t(groupCount); ++r)
        start[r + 1] += start[r];
    return start;
}

// Scratch space for the groups of one sort, kept between groups so that
// thousands of small groups cost no allocation each.
struct TGroupScratch {
    std::vector<int> steps;
    std::vector<int> insertedAt;
    std::vector<int> circle;
    std::vector<int> queue;
};

// The group as a queue: a turn moves the first entry to the end, an append
// puts the entry at the end. Turns by more than half the queue are taken
// the other way round. Costs one copy per entry moved.
void TurnGroupByMoving(const int* members, const std::vector<int>& steps, int count, int* order,
                       std::vector<int>& queue) {
    const size_t capacity = 3 * size_t(count) + 2;
    if (queue.size() < capacity)
        queue.resize(capacity);
    int* const buffer = queue.data();
    size_t head = size_t(count);
    size_t tail = head;
    // Moves the entries back to the middle, leaving room on both sides
    // for any turn and one append.
    const auto recentre = [&] {
        const size_t size = tail - head;
        const size_t newHead = (capacity - size) / 2;
        std::memmove(buffer + newHead, buffer + head, size * sizeof(int));
        head = newHead;
        tail = newHead + size;
    };
    const auto turn = [&](size_t by) {
        const size_t size = tail - head;
        if (by <= size - by) {
            if (tail + by + 1 > capacity)
                recentre();
            std::memcpy(buffer + tail, buffer + head, by * sizeof(int));
            head += by;
            tail += by;
        } else {
            const size_t back = size - by;
            if (head < back)
                recentre();
            std::memcpy(buffer + head - back, buffer + tail - back, back * sizeof(int));
            head -= back;
            tail -= back;
        }
    };
    buffer[tail++] = members[0];
    for (int t = 1; t < count; ++t) {
        if (steps[size_t(t)] != 0)
            turn(size_t(steps[size_t(t)]));
        if (tail + 1 > capacity)
            recentre();
        buffer[tail++] = members[t];
    }
    if (steps[size_t(count)] != 0)
        turn(size_t(steps[size_t(count)]));
    std::memcpy(order, buffer + head, size_t(count) * sizeof(int));
}

// The group as a circle with a front mark: a turn moves the mark on, an
// append puts the entry just before the front. The places where the
// entries went in, taken backwards, give the circle. Costs O(log count)
// per entry, however far the group turns.
void TurnGroupByPlaces(const int* members, const std::vector<int>& steps, int count, int* order,
                       TGroupScratch& scratch) {
    std::vector<int>& insertedAt = scratch.insertedAt;
    insertedAt.assign(size_t(count), 0);
    int front = 0;
    for (int t = 1; t < count; ++t) {
        front += steps[size_t(t)];
        if (front >= t)
            front -= t;
        insertedAt[size_t(t)] = front;
        ++front;
    }
    front = (front + steps[size_t(count)]) % count;

    // Later members pushed earlier ones on, never the other way: each member
    // takes the slot of its index among those no later member took.
    std::vector<int>& circle = scratch.circle;
    circle.resize(size_t(count));
    TFreeSlots freeSlots(count);
    for (int t = count - 1; t >= 0; --t)
        circle[size_t(freeSlots.TakeFree(insertedAt[size_t(t)]))] = members[t];
    for (int k = 0; k < count; ++k) {
        order[k] = circle[size_t(front)];
        if (++front == count)
            front = 0;
    }
}

// The final order of one group of the ascending sort. `members` are its
// entries in the order they were appended, `turns[t]` the number of turns
// the group had been given before member t was appended (counted from any
// fixed point) and `finalTurns` that number at the end.
void TurnGroup(const int* members, const int* turns, int count, int finalTurns, int* order,
               TaskSort::TGroupTurning turning, TGroupScratch& scratch) {
    if (count <= 1) {
        if (count == 1)
            order[0] = members[0];
        return;
    }
    // Only the turns modulo the group's size at the time matter; steps[t]
    // are those before member t is appended, steps[count] those at the end.
    std::vector<int>& steps = scratch.steps;
    steps.resize(size_t(count) + 1);
    steps[0] = 0;
    long long moved = 0;
    for (int t = 1; t <= count; ++t) {
        int step = (t < count ? turns[t] : finalTurns) - turns[t - 1];
        if (step >= t)
            step %= t;
        steps[size_t(t)] = step;
        moved += std::min(step, t - step);
    }
    // Moving entries is a plain copy and far cheaper per entry than a walk
    // down the tree of places; it wins unless the group turns a lot.
    int depth = 1;
    while ((1 << depth) < count)
        ++depth;
    const bool byMoving = turning == TaskSort::TGroupTurning::Cheaper
                              ? moved <= (long long)count * 8 * depth
                              : turning == TaskSort::TGroupTurning::ByMoving;
    if (byMoving)
        TurnGroupByMoving(members, steps, count, order, scratch.queue);
    else
        TurnGroupByPlaces(members, steps, count, order, scratch);
}

std::vector<int> AscendingOrder(const std::vector<int>& ranks, int groupCount,
                                TaskSort::TGroupTurning turning) {
    const int count = int(ranks.size());
    const std::vector<int> afterFirstPass = FirstPass(ranks, false);
    const std::vector<int> start = GroupStarts(ranks, groupCount);

    // Only groups of two or more entries can turn. Their turns are counted
    // in a tree over buckets: bucket[r] is the number of such groups with a
    // rank up to r, so the entries of a smaller rank than such a group's
    // are those in the buckets below its own.
    const auto canTurn = [&start](int rank) {
        return start[size_t(rank) + 1] - start[size_t(rank)] > 1;
    };
    std::vector<int> bucket(static_cast<size_t>(groupCount));
    int turningGroups = 0;
    for (int rank = 0; rank < groupCount; ++rank) {
        if (canTurn(rank))
            ++turningGroups;
        bucket[size_t(rank)] = turningGroups;
    }

    // Members of each group in pass order, and the turns before each: one
    // per earlier pass (from pass 1) of a smaller key.
    std::vector<int> members(static_cast<size_t>(count));
    std::vector<int> turns(static_cast<size_t>(count));
    std::vector<int> filled(start.begin(), start.end() - 1);
    TCountTree passedRanks(turningGroups + 1);
    for (int i = 0; i < count; ++i) {
        const int entry = afterFirstPass[size_t(i)];
        const int rank = ranks[size_t(entry)];
        const int at = filled[size_t(rank)]++;
        members[size_t(at)] = entry;
        if (canTurn(rank))
            turns[size_t(at)] = passedRanks.CountBelow(bucket[size_t(rank)]);
        if (i > 0)
            passedRanks.Add(bucket[size_t(rank)], 1);
    }

    // Every entry of a smaller key passes once, after pass 0 (which holds
    // the greatest key): start[r] turns in all.
    std::vector<int> order(static_cast<size_t>(count));
    TGroupScratch scratch;
    for (int rank = 0; rank < groupCount; ++rank) {
        const int first = start[size_t(rank)];
        TurnGroup(members.data() + first, turns.data() + first, start[size_t(rank) + 1] - first,
                  first, order.data() + first, turning, scratch);
    }
    return order;
}

std::vector<int> DescendingOrder(const std::vector<int>& ranks, int groupCount) {
    const int count = int(ranks.size());
    const int top = groupCount - 1;
    std::vector<int> reversed(ranks.size());
    for (size_t k = 0; k < ranks.size(); ++k)
        reversed[k] = top - ranks[k];
    const std::vector<int> afterFirstPass = FirstPass(reversed, true);
    const std::vector<int> start = GroupStarts(reversed, groupCount);

    // Every group but the greatest, in the reverse order of its passes.
    std::vector<int> order(static_cast<size_t>(count));
    std::vector<int> filled(start.begin(), start.end() - 1);
    for (int i = count - 1; i >= 1; --i) {
        const int entry = afterFirstPass[size_t(i)];
        if (reversed[size_t(entry)] != top)
            order[size_t(filled[size_t(reversed[size_t(entry)])]++)] = entry;
    }

    // The greatest group: a circle, linked both ways, that gives up entries
    // to the head.
    std::vector<int> group;
    for (int entry : afterFirstPass)
        if (reversed[size_t(entry)] == top)
            group.push_back(entry);
    const int size = int(group.size());
    std::vector<int> next(static_cast<size_t>(size));
    std::vector<int> previous(static_cast<size_t>(size));
    for (int k = 0; k < size; ++k) {
        next[size_t(k)] = (k + 1) % size;
        previous[size_t(k)] = (k + size - 1) % size;
    }
    int front = 0;
    std::vector<int> headReversed;
    for (int i = 1; i < count; ++i) {
        if (reversed[size_t(afterFirstPass[size_t(i)])] == top) {
            const int taken = next[size_t(front)];
            next[size_t(previous[size_t(taken)])] = next[size_t(taken)];
            previous[size_t(next[size_t(taken)])] = previous[size_t(taken)];
            headReversed.push_back(group[size_t(taken)]);
        }
        front = previous[size_t(front)];
    }
    int at = start[size_t(top)];
    for (auto entry = headReversed.rbegin(); entry != headReversed.rend(); ++entry)
        order[size_t(at++)] = *entry;
    order[size_t(at)] = group[size_t(front)];
    return order;
}

// -1, 0 or 1 as text a comes before, equals or comes after text b by
// UTF-16 code units, given that their first `from` code units are equal.
// Compares four code units at a time.
int CompareCodeUnits(QStringView a, QStringView b, qsizetype from) {
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* const x = a.utf16();
    const char16_t* const y = b.utf16();
    qsizetype k = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 4 <= common; k += 4) {
            quint64 u = 0;
            quint64 v = 0;
            std::memcpy(&u, x + k, sizeof u);
            std::memcpy(&v, y + k, sizeof v);
            if (u != v) {
                // The lowest differing bit lies in the first differing code unit.
                k += std::countr_zero(u ^ v) / 16;
                return x[k] < y[k] ? -1 : 1;
            }
        }
    }
    for (; k < common; ++k)
        if (x[k] != y[k])
            return x[k] < y[k] ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Texts are ranked four code units at a time: the entries are sorted by
// the chunk of four units at one offset, and each run of entries that agree
// on it and go on beyond it is ranked further at the next offset. Every
// text is thus read once per level instead of once per comparison.
struct TTextEntry {
    quint64 chunk; // the four code units from the offset, the first one highest, 0 past the end
    int index;     // in the keys
    int rest;      // code units from the offset on, at most 4
};

bool ChunkBefore(const TTextEntry& a, const TTextEntry& b) {
    return a.chunk != b.chunk ? a.chunk < b.chunk : a.rest < b.rest;
}

bool SameChunk(const TTextEntry& a, const TTextEntry& b) {
    return a.chunk == b.chunk && a.rest == b.rest;
}

// Beyond this offset, runs of texts that agree so far are ranked by
// comparing them whole, which keeps the levels few for long equal texts.
constexpr qsizetype kDeepestChunkOffset = 64;

class TTextRanker {
public:
    explicit TTextRanker(const std::vector<QStringView>& keys) : keys_(keys), ranks_(keys.size()) {}

    std::vector<int> Ranks() && {
        std::vector<TTextEntry> entries(keys_.size());
        for (size_t k = 0; k < keys_.size(); ++k)
            entries[k].index = int(k);
        RankByChunks(entries.data(), entries.data() + entries.size(), 0);
        return std::move(ranks_);
    }

private:
    // Ranks the texts of [first, last), which agree on their first `offset`
    // code units and all have more than `offset - 4` of them.
    void RankByChunks(TTextEntry* first, TTextEntry* last, qsizetype offset) {
        for (TTextEntry* entry = first; entry != last; ++entry)
            FillChunk(*entry, offset);
        std::sort(first, last, ChunkBefore);
        for (TTextEntry* run = first; run != last;) {
            TTextEntry* runEnd = run + 1;
            while (runEnd != last && SameChunk(*run, *runEnd))
                ++runEnd;
            // A run whose texts end in this chunk holds equal texts.
            if (runEnd - run == 1 || run->rest < 4)
                GiveNextRank(run, runEnd);
            else if (offset + 4 >= kDeepestChunkOffset)
                RankByComparing(run, runEnd, offset + 4);
            else
                RankByChunks(run, runEnd, offset + 4);
            run = runEnd;
        }
    }

    void RankByComparing(TTextEntry* first, TTextEntry* last, qsizetype offset) {
        const auto compare = [&](const TTextEntry& a, const TTextEntry& b) {
            return CompareCodeUnits(keys_[size_t(a.index)], keys_[size_t(b.index)], offset);
        };
        std::sort(first, last,
                  [&](const TTextEntry& a, const TTextEntry& b) { return compare(a, b) < 0; });
        for (TTextEntry* entry = first; entry != last; ++entry) {
            if (entry != first && compare(entry[-1], *entry) != 0)
                ++nextRank_;
            ranks_[size_t(entry->index)] = nextRank_;
        }
        ++nextRank_;
    }

    void GiveNextRank(const TTextEntry* first, const TTextEntry* last) {
        for (; first != last; ++first)
            ranks_[size_t(first->index)] = nextRank_;
        ++nextRank_;
    }

    void FillChunk(TTextEntry& entry, qsizetype offset) const {
        const QStringView text = keys_[size_t(entry.index)];
        const qsizetype rest = std::clamp<qsizetype>(text.size() - offset, 0, 4);
        quint64 chunk = 0;
        for (qsizetype k = 0; k < 4; ++k)
            chunk = (chunk << 16) | (k < rest ? quint64(text.utf16()[offset + k]) : 0);
        entry.chunk = chunk;
        entry.rest = int(rest);
    }

    const std::vector<QStringView>& keys_;
    std::vector<int> ranks_;
    int nextRank_ = 0;
};

std::vector<int> TextRanks(const std::vector<QStringView>& keys) {
    return TTextRanker(keys).Ranks();
}

QString SubjectKey(const TXMLToDoType& task) { return TaskSort::FoldSubject(task.Subject()); }

QString CategoryKey(const TXMLToDoType& task) {
    return task.Category();
}

int PriorityKey(const TXMLToDoType& task) {
    return task.Priority();
}

int DueDateKey(const TXMLToDoType& task) {
    return task.UseDueDate() ? task.DueDate() : -1;
}

template <class ReadKey> auto ReadKeys(const std::vector<TXMLToDoType>& tasks, ReadKey readKey) {
    std::vector<decltype(readKey(tasks.front()))> keys;
    keys.reserve(tasks.size());
    for (const TXMLToDoType& task : tasks)
        keys.push_back(readKey(task));
    return keys;
}

std::vector<int> OrderOfTexts(const std::vector<QString>& texts, bool descending) {
    return TaskSort::SortOrderOfTexts(std::vector<QStringView>(texts.begin(), texts.end()), descending);
}

std::vector<int> OrderBy(const std::vector<TXMLToDoType>& tasks, int sortKey, bool descending) {
    using TaskSort::SortOrder;
    switch (sortKey) {
    case TaskSortKey::Subject:
        return OrderOfTexts(ReadKeys(tasks, SubjectKey), descending);
    case TaskSortKey::Category:
        return OrderOfTexts(ReadKeys(tasks, CategoryKey), descending);
    case TaskSortKey::Priority:
        return SortOrder(ReadKeys(tasks, PriorityKey), descending, std::greater<int>());
    case TaskSortKey::DueDate:
        return SortOrder(ReadKeys(tasks, DueDateKey), descending, std::greater<int>());
    default:
        throw TError(QStringLiteral("Oops. This must not happen!"));
    }
}

} // namespace

bool TaskSort::GreaterByCodeUnits(QStringView a, QStringView b) {
    return CompareCodeUnits(a, b, 0) > 0;
}

std::vector<int> TaskSort::SortOrderOfTexts(const std::vector<QStringView>& keys, bool descending) {
    return OrderOfRanks(TextRanks(keys), descending);
}

QString TaskSort::FoldSubject(QString subject) {
    for (QChar& c : subject)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return subject;
}

std::vector<int> TaskSort::OrderOfRanks(const std::vector<int>& ranks, bool descending,
                                        TGroupTurning turning) {
    if (ranks.empty())
        return {};
    const int groupCount = *std::max_element(ranks.begin(), ranks.end()) + 1;
    return descending ? DescendingOrder(ranks, groupCount)
                      : AscendingOrder(ranks, groupCount, turning);
}

void SortVisibleTasks(std::vector<TXMLToDoType>& tasks, int sortKey, bool descending) {
    // Not even an unknown sort key fails when there is nothing to compare.
    if (tasks.empty())
        return;
    const std::vector<int> order = OrderBy(tasks, sortKey, descending);
    std::vector<TXMLToDoType> sorted;
    sorted.reserve(tasks.size());
    for (int position : order)
        sorted.push_back(tasks[size_t(position)]);
    tasks = std::move(sorted);
}
