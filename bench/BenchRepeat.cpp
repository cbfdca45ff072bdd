// What repeating tasks cost where the user waits for them:
// - refreshing the task list of 10 000 tasks on one tab, half of which
//   repeat, against the same list without repeats: the rebuild, then the
//   rows the view paints (each asks for its repeat mark, its check box and
//   its colours), then every row's data as a screen reader reads the list;
// - finishing an occurrence of a daily rule whose start lies ten years
//   back, in the task file and as the sync writes it into the calendar
//   object whose master still starts there.

#include "TaskFileGenerator.h"
#include "data/TaskRepeat.h"
#include "data/ToDoU.h"
#include "data/ValueForms.h"
#include "sync/ICalendarObject.h"
#include "sync/VTodoMapping.h"
#include "ui/common/TaskFinisher.h"
#include "ui/main/MainActions.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListModel.h"
#include "ui/main/TaskListPanel.h"
#include "ui/main/TaskListView.h"
#include "util/Clock.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kListTasks = 10000;
const QDate kToday(2026, 12, 18);

class TFixedClock final : public TClock {
public:
    QDateTime Now() const override { return QDateTime(kToday, QTime(9, 30)); }
    quint32 TickCount() const override { return 0; }
};

// A long-time user's tasks, all on the first tab; with `repeating`, every
// second one repeats by a rule of the kinds people use.
std::unique_ptr<TToDoDocument> ListDocument(bool repeating) {
    static const char* const kRules[] = {"FREQ=WEEKLY;BYDAY=MO", "FREQ=MONTHLY;BYMONTHDAY=1",
                                         "FREQ=DAILY;INTERVAL=2", "FREQ=YEARLY;COUNT=5"};
    TToDoDocument made;
    TTaskFileGenerator().Fill(made, kListTasks);
    int index = 0;
    for (const pugi::xml_node element : made.ToDoData().TaskData().Items()) {
        const TXMLToDoType task(element, &made);
        task.SetTab(0);
        if (repeating && index % 2 == 1)
            SetTaskRepeat(task, QString::fromLatin1(kRules[(index / 2) % 4]), kRepeatFromDue,
                          kToday);
        ++index;
    }
    auto loaded = std::make_unique<TToDoDocument>();
    loaded->LoadFromText(made.SaveToText());
    return loaded;
}

// The main window's task area as the program builds it, shown offscreen.
struct TListWindow {
    explicit TListWindow(bool repeating) : document(ListDocument(repeating)) {
        window.resize(600, 700);
        panel = new TTaskListPanel(&window);
        panel->resize(window.size());
        strip = new TTabStrip(*document, clock, panel);
        panel->SetTabStrip(strip);
        actions = new TMainActions(&window);
        strip->LoadTabs();
        list = new TTaskList(*document, panel, actions, *strip, clock, finisher, &window);
        strip->SelectStartTab(0);
        window.show();
        QApplication::processEvents();
    }

    TFixedClock clock;
    TTaskFinisher finisher{clock};
    std::unique_ptr<TToDoDocument> document;
    QWidget window;
    TTaskListPanel* panel = nullptr;
    TTabStrip* strip = nullptr;
    TMainActions* actions = nullptr;
    TTaskList* list = nullptr;
};

void BM_RefreshAndPaintTheList(benchmark::State& state) {
    TListWindow shown(state.range(0) != 0);
    for (auto _ : state) {
        shown.list->RefreshTaskList();
        const QPixmap painted = shown.list->View()->viewport()->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.SetLabel(state.range(0) ? "half of the tasks repeat" : "no task repeats");
}

// Every row's cells as a screen reader asks for them, after a rebuild.
void BM_RefreshAndReadEveryRow(benchmark::State& state) {
    TListWindow shown(state.range(0) != 0);
    TTaskListModel* model = shown.list->Model();
    const int roles[] = {Qt::DisplayRole,    Qt::DecorationRole, Qt::CheckStateRole,
                         Qt::ForegroundRole, Qt::ToolTipRole,    Qt::AccessibleDescriptionRole};
    for (auto _ : state) {
        shown.list->RefreshTaskList();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < TTaskListModel::ColumnCount; ++column)
                for (int role : roles)
                    benchmark::DoNotOptimize(model->data(model->index(row, column), role));
    }
    state.SetLabel(state.range(0) ? "half of the tasks repeat" : "no task repeats");
}

// A daily task due ten years ago, finished today: it moves to the day
// after, as each occurrence is finished in turn.
void BM_FinishAnOccurrenceTenYearsBack(benchmark::State& state) {
    TToDoDocument document;
    document.LoadFromText("<ToDoData><TaskData/></ToDoData>");
    const TXMLToDoType task = document.ToDoData().TaskData().Add();
    task.SetCompleted(false);
    task.SetUseDueDate(true);
    task.Reminder().SetEnabled(true);
    task.Reminder().SetTime(ValueForms::DayNumberFromDate(kToday.addYears(-10)) + 0.3);
    task.SetRepeat(QStringLiteral("FREQ=DAILY"));
    for (auto _ : state) {
        state.PauseTiming();
        task.SetDueDate(ValueForms::DayNumberFromDate(kToday.addYears(-10)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(FinishTask(task, kToday).nextDue);
    }
}

// The same finish as the sync writes it: the master's DTSTART ten years
// back, every day since ticked off by another program as a completed
// occurrence of its own, so that reading finds the pending day only after
// walking the whole series.
TICalendarObject TenYearsOfTickedOffDays() {
    const QDate start = kToday.addYears(-10);
    QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
        "BEGIN:VTODO\r\nUID:daily\r\nDTSTAMP:20261218T000000Z\r\n"
        "SUMMARY:Water the plants\r\nDTSTART;VALUE=DATE:" +
        start.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
        "\r\nDUE;VALUE=DATE:" + start.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
        "\r\nRRULE:FREQ=DAILY\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
    for (QDate day = start; day < kToday; day = day.addDays(1))
        text +=
            "BEGIN:VTODO\r\nUID:daily\r\nDTSTAMP:20261218T000000Z\r\nRECURRENCE-ID;VALUE=DATE:" +
            day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
            "\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\n";
    text += "END:VCALENDAR\r\n";
    return TICalendarObject::Parse(text, QStringLiteral("daily.ics"));
}

void BM_SyncWritesAnOccurrenceFinishedTenYearsIn(benchmark::State& state) {
    const TICalendarObject original = TenYearsOfTickedOffDays();
    const QDateTime now(kToday, QTime(9, 30), Qt::UTC);
    for (auto _ : state) {
        state.PauseTiming();
        TICalendarObject object = original;
        state.ResumeTiming();
        TTaskValues values = VTodoMapping::Read(object);
        values.due = values.due->addDays(1); // finished here: the next day is due
        benchmark::DoNotOptimize(VTodoMapping::Write(object, values, now));
    }
}

} // namespace

BENCHMARK(BM_RefreshAndPaintTheList)
    ->ArgNames({"repeats"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RefreshAndReadEveryRow)
    ->ArgNames({"repeats"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FinishAnOccurrenceTenYearsBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SyncWritesAnOccurrenceFinishedTenYearsIn)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
