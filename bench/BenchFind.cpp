// Speed of the find dialog's search: every task of a loaded file is tested
// for the phrase in its subject and notes, and each match gets the two
// texts of its result row. Compare with BM_LoadTasks for the same number
// of tasks: a search should take at most half the time of loading.
//
// The file is the one BM_LoadTasks loads: generated with the same seed, or
// TASKLUME_BENCH_FILE=<path>.

#include "TaskFileGenerator.h"
#include "data/TaskSearch.h"
#include "data/ToDoU.h"
#include "util/Error.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

QString FileWithTasks(int taskCount) {
    if (const QString chosen = qEnvironmentVariable("TASKLUME_BENCH_FILE"); !chosen.isEmpty())
        return chosen;
    static QTemporaryDir folder;
    static std::map<int, QString> made;
    auto [entry, isNew] = made.try_emplace(taskCount);
    if (isNew) {
        entry->second = folder.filePath(QStringLiteral("Tasks-%1.xml").arg(taskCount));
        TTaskFileGenerator().WriteFile(entry->second, taskCount);
    }
    return entry->second;
}

// The rows the dialog shows: subject and category of each task found.
int SearchWithRows(const TXMLTaskDataType& taskData, const QString& phrase) {
    int rows = 0;
    for (const TXMLToDoType& task : RunSearch(taskData, phrase)) {
        const QString subject = task.Subject();
        const QString category = task.Category();
        benchmark::DoNotOptimize(subject.size() + category.size());
        ++rows;
    }
    return rows;
}

void Find(benchmark::State& state, const char* phrase) {
    TToDoDocument document;
    document.LoadFromFile(FileWithTasks(int(state.range(0))));
    const TXMLTaskDataType taskData = document.ToDoData().TaskData();
    const QString text = QString::fromUtf8(phrase);
    int found = 0;
    for (auto _ : state)
        found = SearchWithRows(taskData, text);
    state.counters["tasks"] = taskData.Count();
    state.counters["found"] = found;
}

void BM_Find(benchmark::State& state, const char* phrase) {
    try {
        Find(state, phrase);
    } catch (const TError& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Find, common_word, "the")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Find, no_match, "xylophone")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
