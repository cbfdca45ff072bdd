#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QIcon;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// Every command of the main window as an action, with the menu bar, the
// toolbar and the tray menu that show them. An action starts disabled and
// becomes usable once a command is bound to it, so no entry pretends to
// work before its command exists.
class TMainActions final : public QObject {
    Q_OBJECT

public:
    explicit TMainActions(QWidget* window);

    // "&File"
    QAction* CreateTabTBX = nullptr;
    QAction* RenameTabTBX = nullptr;
    QAction* DeleteTabTBX = nullptr;
    QAction* PrintTBX = nullptr;
    QAction* OptionsTBX = nullptr;
    QAction* ExitTBX = nullptr;
    // "&Tasks"
    QAction* AddTaskTBX = nullptr;
    QAction* EditTaskTBX = nullptr;
    QAction* RemoveTaskTBX = nullptr;
    QAction* FinishedTBX = nullptr;
    QAction* UnfinishedTBX = nullptr;
    QAction* PurgeTBX = nullptr;
    // "&More"
    QAction* ViewDetailsTBX = nullptr;
    QAction* OpenAttachmentTBX = nullptr;
    QAction* YellowTBX = nullptr;
    QMenu* SortBy2TBX = nullptr;
    QList<QAction*> SortBy2Items;
    // "&Tools"
    QAction* FindTBX = nullptr;
    QAction* CategoriesTBX = nullptr;
    QAction* ExportTBX = nullptr;
    QAction* FullScreenTBX = nullptr;
    // Shown while an account syncs the tabs, after the designed entries.
    QAction* SyncNowTBX = nullptr;
    // "&Help"
    QAction* HelpTopicsTBX = nullptr;
    QAction* WelcomeTBX = nullptr;
    QAction* QuickTourTBX = nullptr;
    QAction* KorvaneWebTBX = nullptr;
    QAction* TasklumeWebTBX = nullptr;
    QAction* SupportTBX = nullptr;
    QAction* AboutTBX = nullptr;
    // Toolbar
    QAction* AddTaskTBX3 = nullptr;
    QAction* EditTaskTBX3 = nullptr;
    QAction* RemoveTaskTBX3 = nullptr;
    QAction* OpenAttachmentTBX3 = nullptr;
    QAction* FindTBX3 = nullptr;
    QAction* OptionsTBX3 = nullptr;
    QAction* HelpTBX3 = nullptr;
    // Tray menu `MainPopupMenu`
    QAction* OpenItem = nullptr;
    QAction* AddTask = nullptr;
    QAction* HelpItem = nullptr;
    QAction* AboutItem = nullptr;
    QAction* ExitItem2 = nullptr;
    QAction* SyncNowItem = nullptr; // as SyncNowTBX

    // The task list's context menu `ToDoPopup`
    QAction* AddTaskTBX2 = nullptr;
    QAction* EditTaskTBX2 = nullptr;
    QAction* RemoveTaskTBX2 = nullptr;
    QAction* FinishedTBX2 = nullptr;
    QAction* UnfinishedTBX2 = nullptr;
    QAction* ViewDetailsTBX2 = nullptr;
    QAction* OpenAttachmentTBX2 = nullptr;
    QAction* YellowTBX2 = nullptr;
    // The sort chooser's menu and the category filter's menu
    QList<QAction*> SortByItems;
    QAction* AllToDosTBX = nullptr;

    QMenuBar* TheMenu = nullptr;
    QToolBar* TheToolbar = nullptr;
    QMenu* MainPopupMenu = nullptr;
    QMenu* ToDoPopup = nullptr;
    QMenu* SortByMenu = nullptr;
    QMenu* CategoryPopup = nullptr;

    // Enables `action` and runs `command` when it is triggered; an error
    // escaping the command is shown to the user.
    static void Bind(QAction* action, std::function<void()> command);
    // Enables or disables a command by the state of the task list; a
    // command without a bound action stays disabled.
    static void SetCommandEnabled(QAction* action, bool enabled);
    // Actions that run the same command from several places.
    static void BindAll(std::initializer_list<QAction*> actions,
                        const std::function<void()>& command);

    // Shows the sync entries (and the separators before them) while an
    // account syncs the tabs.
    void ShowSyncCommands(bool shown);

private:
    QList<QAction*> syncSeparators_;

    QAction* Add(QMenu* menu, const QString& caption, const QString& shortcut = {});
    QAction* AddTool(const QString& hint, const QIcon& icon);
    void BuildMenuBar(QWidget* window);
    void BuildToolbar(QWidget* window);
    void BuildTrayMenu(QWidget* window);
    void BuildListMenus(QWidget* window);
};
