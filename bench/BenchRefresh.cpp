// The work of one rebuild of the task list with 100 000 tasks in one tab:
// filter the tab's tasks, read each sort key once, put them in the list's
// exact order. Beside it, std::stable_sort over the same keys read
// beforehand, as the yardstick of what ordering alone costs.

#include "TaskFileGenerator.h"
#include "data/TaskFieldCache.h"
#include "data/TaskOperations.h"
#include "data/TaskSort.h"
#include "data/ToDoU.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {

constexpr int kTaskCount = 100000;

// A task file with every task on the first tab, loaded from its text as
// the program loads Tasks.xml.
TToDoDocument& OneTabDocument() {
    static std::unique_ptr<TToDoDocument> loaded;
    if (!loaded) {
        TToDoDocument made;
        TTaskFileGenerator().Fill(made, kTaskCount);
        for (const pugi::xml_node element : made.ToDoData().TaskData().Items())
            TXMLToDoType(element, &made).SetTab(0);
        loaded = std::make_unique<TToDoDocument>();
        loaded->LoadFromText(made.SaveToText());
    }
    return *loaded;
}

const char* KeyName(int key) {
    static const char* const names[] = {"Subject", "Category", "Priority", "Due Date"};
    return names[key];
}

void BM_RefreshTaskList(benchmark::State& state) {
    const int sortKey = int(state.range(0));
    const bool descending = state.range(1) != 0;
    // The list keeps its fields between rebuilds; the first rebuild after
    // a change of the document reads them again (BM_RefreshAfterChange).
    // It also keeps the last list, so each measured rebuild follows one in
    // the other direction, as after a click on the sort column.
    TTaskFieldCache fields(OneTabDocument());
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(fields.VisibleTasks(0, kAllCategories, sortKey, !descending).size());
        state.ResumeTiming();
        std::vector<TXMLToDoType> visible = fields.VisibleTasks(0, kAllCategories, sortKey, descending);
        benchmark::DoNotOptimize(visible.size());
    }
    state.SetLabel(std::string(KeyName(sortKey)) + (descending ? " descending" : " ascending"));
}

// The first rebuild after any change of the document: every field the
// rebuild needs is read from the tree again.
void BM_RefreshAfterChange(benchmark::State& state) {
    const int sortKey = int(state.range(0));
    TToDoDocument& document = OneTabDocument();
    TTaskFieldCache fields(document);
    for (auto _ : state) {
        document.NoteElementChanged(document.RootElement());
        std::vector<TXMLToDoType> visible = fields.VisibleTasks(0, kAllCategories, sortKey, false);
        benchmark::DoNotOptimize(visible.size());
    }
    state.SetLabel(KeyName(sortKey));
}

template <class Key> void StableSortIndices(benchmark::State& state, const std::vector<Key>& keys) {
    for (auto _ : state) {
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_StableSortBaseline(benchmark::State& state) {
    const int sortKey = int(state.range(0));
    std::vector<TXMLToDoType> visible =
        FilterVisibleTasks(OneTabDocument().ToDoData().TaskData(), 0, kAllCategories);
    if (sortKey <= TaskSortKey::Category) {
        std::vector<QString> keys;
        for (const TXMLToDoType& task : visible)
            keys.push_back(sortKey == TaskSortKey::Subject ? task.Subject().toLower() : task.Category());
        StableSortIndices(state, keys);
    } else {
        std::vector<int> keys;
        for (const TXMLToDoType& task : visible)
            keys.push_back(sortKey == TaskSortKey::Priority ? task.Priority()
                                                            : task.UseDueDate() ? task.DueDate() : -1);
        StableSortIndices(state, keys);
    }
    state.SetLabel(KeyName(sortKey));
}

// For contrast: the exchange procedure the list's order is defined by,
// reading both subjects from the document at every comparison.
void BM_LiteralExchangeProcedure(benchmark::State& state) {
    const TXMLTaskDataType all = OneTabDocument().ToDoData().TaskData();
    const size_t count = size_t(state.range(0));
    std::vector<TXMLToDoType> visible;
    for (size_t i = 0; i < count; ++i)
        visible.push_back(all.ToDo(int(i)));
    const auto greater = [](const TXMLToDoType& a, const TXMLToDoType& b) {
        return TaskSort::GreaterByCodeUnits(TaskSort::FoldSubject(a.Subject()),
                                            TaskSort::FoldSubject(b.Subject()));
    };
    for (auto _ : state) {
        std::vector<TXMLToDoType> tasks = visible;
        for (size_t i = 0; i < count; ++i)
            for (size_t j = 0; j < count; ++j)
                if (greater(tasks[j], tasks[i]))
                    std::swap(tasks[i], tasks[j]);
        benchmark::DoNotOptimize(tasks.data());
    }
}

} // namespace

BENCHMARK(BM_LiteralExchangeProcedure)
    ->ArgNames({"tasks"})
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RefreshTaskList)
    ->ArgNames({"key", "descending"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RefreshAfterChange)
    ->ArgNames({"key"})
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_StableSortBaseline)
    ->ArgNames({"key"})
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
