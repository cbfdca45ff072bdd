#include "ui/main/MainActions.h"

#include "ui/common/GuardedCommand.h"
#include "ui/common/Pictures.h"
#include "widgets/AccessibleNames.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// Screen readers read a menu by its title, as the entry that opens it.
QMenu* AddMenu(QMenuBar* bar, const QString& title) {
    QMenu* menu = bar->addMenu(title);
    menu->setAccessibleName(CaptionAsName(title));
    return menu;
}

} // namespace

TMainActions::TMainActions(QWidget* window) : QObject(window) {
    BuildMenuBar(window);
    BuildToolbar(window);
    BuildTrayMenu(window);
    ShowSyncCommands(false);
    BuildListMenus(window);
}

void TMainActions::Bind(QAction* action, std::function<void()> command) {
    action->setProperty("bound", true);
    action->setEnabled(true);
    connect(action, &QAction::triggered, action,
            [command = std::move(command)] { RunGuarded(command); });
}

void TMainActions::SetCommandEnabled(QAction* action, bool enabled) {
    action->setEnabled(enabled && action->property("bound").toBool());
}

void TMainActions::BindAll(std::initializer_list<QAction*> actions,
                           const std::function<void()>& command) {
    for (QAction* action : actions)
        Bind(action, command);
}

QAction* TMainActions::Add(QMenu* menu, const QString& caption, const QString& shortcut) {
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    action->setEnabled(false);
    return action;
}

QAction* TMainActions::AddTool(const QString& hint, const QIcon& icon) {
    QAction* action = TheToolbar->addAction(icon, hint);
    action->setToolTip(hint);
    action->setEnabled(false);
    return action;
}

void TMainActions::BuildMenuBar(QWidget* window) {
    TheMenu = new QMenuBar(window);
    TheMenu->setObjectName(QStringLiteral("TheMenu"));
    TheMenu->setNativeMenuBar(false);

    QMenu* file = AddMenu(TheMenu, QStringLiteral("&File"));
    CreateTabTBX = Add(file, QStringLiteral("Create New &Tab"));
    RenameTabTBX = Add(file, QStringLiteral("Rename Tab..."));
    DeleteTabTBX = Add(file, QStringLiteral("Delete Tab"));
    file->addSeparator();
    PrintTBX = Add(file, QStringLiteral("&Print..."), QStringLiteral("Ctrl+P"));
    file->addSeparator();
    OptionsTBX = Add(file, QStringLiteral("&Options..."));
    file->addSeparator();
    ExitTBX = Add(file, QStringLiteral("E&xit"));

    QMenu* tasks = AddMenu(TheMenu, QStringLiteral("&Tasks"));
    AddTaskTBX = Add(tasks, QStringLiteral("&Add Task..."), QStringLiteral("Ctrl+N"));
    EditTaskTBX = Add(tasks, QStringLiteral("&Edit Task..."));
    RemoveTaskTBX = Add(tasks, QStringLiteral("&Delete Task"));
    tasks->addSeparator();
    FinishedTBX = Add(tasks, QStringLiteral("Mark as Finished"));
    UnfinishedTBX = Add(tasks, QStringLiteral("Mark as Unfinished"));
    tasks->addSeparator();
    PurgeTBX = Add(tasks, QStringLiteral("&Purge Finished Tasks"));

    QMenu* more = AddMenu(TheMenu, QStringLiteral("&More"));
    ViewDetailsTBX = Add(more, QStringLiteral("View &Details..."));
    OpenAttachmentTBX = Add(more, QStringLiteral("&Open Attachment"));
    YellowTBX = Add(more, QStringLiteral("Create Yellow Note..."));
    more->addSeparator();
    SortBy2TBX = more->addMenu(QStringLiteral("Sort By"));
    SortBy2TBX->setAccessibleName(SortBy2TBX->title());
    for (const char* caption : {"Subject", "Category", "Priority", "Due Date"}) {
        QAction* item = Add(SortBy2TBX, QString::fromLatin1(caption));
        item->setCheckable(true);
        SortBy2Items.append(item);
    }

    QMenu* tools = AddMenu(TheMenu, QStringLiteral("&Tools"));
    FindTBX = Add(tools, QStringLiteral("&Find..."), QStringLiteral("F3"));
    tools->addSeparator();
    CategoriesTBX = Add(tools, QStringLiteral("&Master Category List..."), QStringLiteral("F9"));
    ExportTBX = Add(tools, QStringLiteral("Export Task List"));
    tools->addSeparator();
    FullScreenTBX = Add(tools, QStringLiteral("Full Screen"), QStringLiteral("F11"));
    FullScreenTBX->setCheckable(true);
    syncSeparators_.append(tools->addSeparator());
    SyncNowTBX = Add(tools, QStringLiteral("&Sync Now"));

    QMenu* help = AddMenu(TheMenu, QStringLiteral("&Help"));
    HelpTopicsTBX = Add(help, QStringLiteral("&Help Topics"), QStringLiteral("F1"));
    help->addSeparator();
    WelcomeTBX = Add(help, QStringLiteral("Welcome Screen"));
    QuickTourTBX = Add(help, QStringLiteral("Start Quick Tour"));
    help->addSeparator();
    KorvaneWebTBX = Add(help, QStringLiteral("Korvane Web Site"));
    TasklumeWebTBX = Add(help, QStringLiteral("Tasklume on the Web"));
    SupportTBX = Add(help, QStringLiteral("Online Support"));
    help->addSeparator();
    AboutTBX = Add(help, QStringLiteral("&About Tasklume"));
}

void TMainActions::BuildToolbar(QWidget* window) {
    TheToolbar = new QToolBar(window);
    TheToolbar->setObjectName(QStringLiteral("TheToolbar"));
    TheToolbar->setMovable(false);
    TheToolbar->setFloatable(false);
    TheToolbar->setIconSize(QSize(32, 32));
    TheToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    using Pictures::ToolbarPicture;
    AddTaskTBX3 =
        AddTool(QStringLiteral("Add a new task"), Pictures::ToolbarIcon(ToolbarPicture::AddTask));
    EditTaskTBX3 = AddTool(QStringLiteral("Edit current task"),
                           Pictures::ToolbarIcon(ToolbarPicture::EditTask));
    RemoveTaskTBX3 = AddTool(QStringLiteral("Delete current task"),
                             Pictures::ToolbarIcon(ToolbarPicture::DeleteTask));
    OpenAttachmentTBX3 = AddTool(QStringLiteral("Open current task's attachment"),
                                 Pictures::ToolbarIcon(ToolbarPicture::OpenAttachment));
    TheToolbar->addSeparator();
    FindTBX3 = AddTool(QStringLiteral("Find"), Pictures::ToolbarIcon(ToolbarPicture::Find));
    TheToolbar->addSeparator();
    OptionsTBX3 =
        AddTool(QStringLiteral("Options"), Pictures::ToolbarIcon(ToolbarPicture::Options));
    TheToolbar->addSeparator();
    HelpTBX3 = AddTool(QStringLiteral("Help"), Pictures::ToolbarIcon(ToolbarPicture::Help));
    NameToolbarExtension(TheToolbar);
}

void TMainActions::BuildTrayMenu(QWidget* window) {
    MainPopupMenu = new QMenu(window);
    MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    MainPopupMenu->setAccessibleName(QStringLiteral("Tasklume"));
    OpenItem = Add(MainPopupMenu, QStringLiteral("&Open"));
    QFont bold = OpenItem->font();
    bold.setBold(true);
    OpenItem->setFont(bold);
    MainPopupMenu->setDefaultAction(OpenItem);
    MainPopupMenu->addSeparator();
    AddTask = Add(MainPopupMenu, QStringLiteral("&Add Task"));
    MainPopupMenu->addSeparator();
    HelpItem = Add(MainPopupMenu, QStringLiteral("&Help"));
    HelpItem->setShortcut(QKeySequence(QStringLiteral("F1")));
    // The tray menu only displays F1; the window's own Help entry owns it.
    HelpItem->setShortcutContext(Qt::WidgetShortcut);
    AboutItem = Add(MainPopupMenu, QStringLiteral("&About"));
    MainPopupMenu->addSeparator();
    ExitItem2 = Add(MainPopupMenu, QStringLiteral("E&xit"));
    syncSeparators_.append(MainPopupMenu->addSeparator());
    SyncNowItem = Add(MainPopupMenu, QStringLiteral("&Sync Now"));
}

void TMainActions::ShowSyncCommands(bool shown) {
    for (QAction* action : std::as_const(syncSeparators_))
        action->setVisible(shown);
    SyncNowTBX->setVisible(shown);
    SyncNowItem->setVisible(shown);
}

void TMainActions::BuildListMenus(QWidget* window) {
    ToDoPopup = new QMenu(window);
    ToDoPopup->setObjectName(QStringLiteral("ToDoPopup"));
    ToDoPopup->setAccessibleName(QStringLiteral("Task"));
    AddTaskTBX2 = Add(ToDoPopup, QStringLiteral("&Add Task"));
    EditTaskTBX2 = Add(ToDoPopup, QStringLiteral("&Edit Task"));
    RemoveTaskTBX2 = Add(ToDoPopup, QStringLiteral("&Delete Task"));
    ToDoPopup->addSeparator();
    FinishedTBX2 = Add(ToDoPopup, QStringLiteral("Mark as Finished"));
    UnfinishedTBX2 = Add(ToDoPopup, QStringLiteral("Mark as Unfinished"));
    ToDoPopup->addSeparator();
    ViewDetailsTBX2 = Add(ToDoPopup, QStringLiteral("View &Details"));
    OpenAttachmentTBX2 = Add(ToDoPopup, QStringLiteral("&Open Attachment"));
    YellowTBX2 = Add(ToDoPopup, QStringLiteral("Create Yellow Note"));

    SortByMenu = new QMenu(window);
    SortByMenu->setObjectName(QStringLiteral("SortByMenu"));
    SortByMenu->setAccessibleName(QStringLiteral("Sort By"));
    for (const char* caption : {"Subject", "Category", "Priority", "Due Date"}) {
        QAction* item = SortByMenu->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        SortByItems.append(item);
    }

    CategoryPopup = new QMenu(window);
    CategoryPopup->setObjectName(QStringLiteral("CategoryPopup"));
    CategoryPopup->setAccessibleName(QStringLiteral("Category"));
    AllToDosTBX = CategoryPopup->addAction(QStringLiteral("All"));
    CategoryPopup->addSeparator();
}
