#include "ui/main/TabCommands.h"

#include "data/DataFiles.h"
#include "data/TabOperations.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/MessageBoxes.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskList.h"

namespace {

const QString kNewTabTitle = QStringLiteral("New Tab");
const QString kLastTabError = QStringLiteral("You can not delete the last remaining tab!");
const QString kDeleteTabQuestion =
    QStringLiteral("You are about to delete a tab.\r\nAll tasks that are contained in this tab "
                   "will be deleted.\r\nAre you sure you want to do that?");

} // namespace

TTabCommands::TTabCommands(TDataFiles& files, TTabStrip& strip, TTaskList& list,
                           TTaskCommands& taskCommands, QObject* parent)
    : QObject(parent), files_(files), strip_(strip), list_(list), taskCommands_(taskCommands) {
    connect(&strip_, &TTabStrip::tabChanging, this, &TTabCommands::StoreLastTab);
    connect(&strip_, &TTabStrip::titleEdited, this, &TTabCommands::StoreTabTitle);
    connect(&strip_, &TTabStrip::tasksDropped, this,
            [this](int tab) { RunGuarded([&] { MoveSelectedTasksToTab(tab); }); });
}

void TTabCommands::CreateTab() {
    const QString title = UniqueTabTitle(kNewTabTitle);
    TabOperations::AddTab(files_.Tasks().ToDoData(), title);
    strip_.AppendTab(title);
    strip_.SelectTab(strip_.TabCount() - 1);
    StartTabRename();
}

QString TTabCommands::UniqueTabTitle(const QString& base) const {
    return TabOperations::UniqueTabTitle(base, strip_.Entries());
}

void TTabCommands::StartTabRename() {
    strip_.StartTabRename();
}

void TTabCommands::DeleteCurrentTab() {
    const int tab = strip_.CurrentTab();
    if (tab < 0)
        return;
    const TXMLToDoDataType data = files_.Tasks().ToDoData();
    if (data.Tabs().Count() == 1) {
        ShowError(kLastTabError);
        return;
    }
    if (TabOperations::CountTasksOnTab(data.TaskData(), tab) >= 1 && !Confirm(kDeleteTabQuestion))
        return;
    RemoveCurrentTab();
}

// The strip moves its current entry to the tab that followed, or to the new
// last tab, without a selection: `LastTab` keeps the deleted tab's number.
// The list is rebuilt once, after the tasks have their new numbers.
void TTabCommands::RemoveCurrentTab() {
    const int tab = strip_.CurrentTab();
    if (tab < 0)
        return;
    strip_.RemoveTab(tab);
    TabOperations::RemoveTabWithTasks(
        files_.Tasks().ToDoData(), tab,
        [this](const TXMLToDoType& task) { taskCommands_.RemoveTask(task); });
    list_.RefreshTaskList();
}

void TTabCommands::MoveSelectedTasksToTab(int tab) {
    TabOperations::MoveTasksToTab(list_.SelectedTasks(), tab);
    list_.RefreshTaskList();
}

void TTabCommands::StoreLastTab(int tab) {
    files_.Settings().SetLastTab(tab);
}

void TTabCommands::StoreTabTitle(int tab, const QString& title) {
    files_.Tasks().ToDoData().Tabs().ATab(tab).SetTitle(title);
}
