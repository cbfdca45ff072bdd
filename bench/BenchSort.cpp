// Speed of ordering the task list: every refresh of the list sorts the
// tasks of the current tab, reading their keys from the task document.
// Here one tab holds every task of a generated file.

#include "TaskFileGenerator.h"
#include "data/TaskSort.h"
#include "data/ToDoU.h"
#include "util/Error.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

const std::vector<TXMLToDoType>& TasksOfOneTab(int taskCount) {
    struct TFilled {
        TToDoDocument document;
        std::vector<TXMLToDoType> tasks;
    };
    static std::map<int, std::unique_ptr<TFilled>> made;
    std::unique_ptr<TFilled>& filled = made[taskCount];
    if (!filled) {
        filled = std::make_unique<TFilled>();
        TTaskFileGenerator().Fill(filled->document, taskCount);
        const TXMLTaskDataType taskData = filled->document.ToDoData().TaskData();
        for (int i = 0; i < taskData.Count(); ++i)
            filled->tasks.push_back(taskData.ToDo(i));
    }
    return filled->tasks;
}

// Arguments: the number of tasks, the sort key, 1 for descending.
void BM_SortVisibleTasks(benchmark::State& state) {
    const int sortKey = int(state.range(1));
    const bool descending = state.range(2) != 0;
    try {
        const std::vector<TXMLToDoType>& tasks = TasksOfOneTab(int(state.range(0)));
        for (auto _ : state) {
            std::vector<TXMLToDoType> visible = tasks;
            SortVisibleTasks(visible, sortKey, descending);
            benchmark::DoNotOptimize(visible.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tasks.size()));
    } catch (const TError& error) {
        state.SkipWithError(error.what());
    }
    state.SetLabel(std::string(sortKey == TaskSortKey::Subject ? "Subject" : "Priority") +
                   (descending ? " descending" : " ascending"));
}

} // namespace

BENCHMARK(BM_SortVisibleTasks)
    ->ArgNames({"tasks", "key", "descending"})
    ->ArgsProduct({{1000, 10000, 100000}, {TaskSortKey::Subject, TaskSortKey::Priority}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
