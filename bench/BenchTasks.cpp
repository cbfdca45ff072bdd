// Speed of the task file: loading it as the program does at start, the
// crash-safe save that follows every change of a task, and the export of
// the whole list to CSV and HTML, which should take no longer than a save.
//
// Each size gets a generated file, made once per run in a temporary
// folder. TASKLUME_BENCH_FILE=<path> measures that file instead, for every
// size.

#include "TaskFileGenerator.h"
#include "data/ExportWriters.h"
#include "data/ToDoU.h"
#include "util/Error.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

QTemporaryDir& WorkFolder() {
    static QTemporaryDir folder;
    return folder;
}

QString ChosenFile() {
    return qEnvironmentVariable("TASKLUME_BENCH_FILE");
}

QString TaskFileFor(int taskCount) {
    if (const QString chosen = ChosenFile(); !chosen.isEmpty())
        return chosen;
    static std::map<int, QString> made;
    auto [entry, isNew] = made.try_emplace(taskCount);
    if (isNew) {
        entry->second = WorkFolder().filePath(QStringLiteral("Tasks-%1.xml").arg(taskCount));
        TTaskFileGenerator().WriteFile(entry->second, taskCount);
    }
    return entry->second;
}

// What start-up needs before the list is first filled: the parsed file and
// the item lists of tasks, tabs and categories.
int LoadForFirstRefresh(TToDoDocument& document, const QString& path) {
    document.LoadFromFile(path);
    const TXMLToDoDataType root = document.ToDoData();
    return root.TaskData().Count() + root.Tabs().Count() + root.Categories().Count();
}

void Describe(benchmark::State& state, const QString& path, int taskCount) {
    const qint64 bytes = QFileInfo(path).size();
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["tasks"] = taskCount;
    state.counters["file_MB"] = double(bytes) / (1 << 20);
    if (!ChosenFile().isEmpty())
        state.SetLabel(path.toStdString());
}

void LoadTasks(benchmark::State& state) {
    const QString path = TaskFileFor(int(state.range(0)));
    int taskCount = 0;
    for (auto _ : state) {
        auto document = std::make_unique<TToDoDocument>();
        benchmark::DoNotOptimize(LoadForFirstRefresh(*document, path));
        state.PauseTiming();
        taskCount = document->ToDoData().TaskData().Count();
        document.reset();
        state.ResumeTiming();
    }
    Describe(state, path, taskCount);
}

void SaveTasks(benchmark::State& state) {
    const QString path = TaskFileFor(int(state.range(0)));
    TToDoDocument document;
    LoadForFirstRefresh(document, path);
    const QString target = WorkFolder().filePath(QStringLiteral("Saved.xml"));
    for (auto _ : state)
        document.SaveToFile(target);
    Describe(state, path, document.ToDoData().TaskData().Count());
}

void ExportTasks(benchmark::State& state, const char* exportName) {
    const QString path = TaskFileFor(int(state.range(0)));
    TToDoDocument document;
    LoadForFirstRefresh(document, path);
    const QString target = WorkFolder().filePath(QLatin1String(exportName));
    for (auto _ : state)
        ExportTaskList(target, document);
    Describe(state, path, document.ToDoData().TaskData().Count());
}

void ExportCsv(benchmark::State& state) {
    ExportTasks(state, "Export.csv");
}
void ExportHtml(benchmark::State& state) {
    ExportTasks(state, "Export.html");
}

// A file that cannot be made, loaded or saved ends the benchmark with the
// program's own message.
template <void (*Measure)(benchmark::State&)> void Reporting(benchmark::State& state) {
    try {
        Measure(state);
    } catch (const TError& error) {
        state.SkipWithError(error.what());
    }
}

void BM_LoadTasks(benchmark::State& state) {
    Reporting<LoadTasks>(state);
}
void BM_SaveTasks(benchmark::State& state) {
    Reporting<SaveTasks>(state);
}

void BM_ExportCsv(benchmark::State& state) {
    Reporting<ExportCsv>(state);
}
void BM_ExportHtml(benchmark::State& state) {
    Reporting<ExportHtml>(state);
}

} // namespace

BENCHMARK(BM_LoadTasks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SaveTasks)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_ExportCsv)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ExportHtml)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
