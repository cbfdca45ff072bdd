#include "ui/main/MainF.h"

#include "app/DataFiles.h"
#include "app/ErrorHandler.h"
#include "data/TabOperations.h"
#include "system/FormPosU.h"
#include "ui/dialogs/MessageBoxes.h"
#include "ui/main/MainActions.h"
#include "ui/main/MenuTheme.h"
#include "ui/main/Pictures.h"
#include "ui/main/QuickActionsPanel.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListPanel.h"
#include "ui/main/TaskListView.h"
#include "ui/main/TitleStrip.h"
#include "ui/main/WindowBehaviour.h"
#include "util/OsVersion.h"
#include "util/WindowUtils.h"
#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"
#include "widgets/DaPanelU.h"
#include "widgets/DaStickyFormU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr TColor kWindowBlue = MakeColor(1, 72, 178);
constexpr TColor kOutline = MakeColor(21, 50, 92);
constexpr int kDesignWidth = 482;
constexpr int kDesignHeight = 454;
// Space between the panels and the window's edge.
constexpr int kMargin = 4;

const QString kQuitQuestion = QStringLiteral(
    "Due to an error the application data was not saved.\r\nDo you still want to quit (loosing "
    "the changes)?");

} // namespace

TMainForm::TMainForm(TDataFiles& files, QStringList arguments)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), files_(files),
      arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tasklume"));
    setWindowIcon(Pictures::AppIcon());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDesignWidth, kDesignHeight);
    BuildControls();
    BuildTray();
    BindCommands();
    FormCreate();
}

TMainForm::~TMainForm() {
    tray_->hide();
}

void TMainForm::BuildControls() {
    actions_ = new TMainActions(this);
    title_ = new TTitleStrip(this);

    DaMenuToolbarPanel = new TDaPanel(this);
    DaMenuToolbarPanel->setObjectName(QStringLiteral("DaMenuToolbarPanel"));
    DaMenuToolbarPanel->SetColor(SystemButtonFace());
    auto* bars = new QVBoxLayout(DaMenuToolbarPanel);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addWidget(actions_->TheMenu);
    bars->addWidget(actions_->TheToolbar);

    DaMainPanel = new TTaskListPanel(this);
    tabStrip_ = new TTabStrip(
        files_.Tasks(), [this] { return files_.Settings(); }, DaMainPanel);
    DaMainPanel->SetTabStrip(tabStrip_);
    taskList_ = new TTaskList(
        files_.Tasks(), DaMainPanel, actions_, [this] { return tabStrip_->CurrentTab(); }, this);
    taskCommands_ = new TTaskCommands(files_, *taskList_, this);

    IWantToPanel = new TQuickActionsPanel(this, actions_->CategoriesTBX, actions_->CreateTabTBX,
                                          actions_->PurgeTBX);
    connect(IWantToPanel, &TQuickActionsPanel::titleClicked, this,
            [this] { RunGuarded([this] { IWantToTitleClick(); }); });

    sticky_ = new TDaStickyForm(this);
    sticky_->SetThreshold(15);
    sticky_->SetAllowToLeaveScreen(false);
    sticky_->SetCanResize(true);

    behaviour_ = new TWindowBehaviour(this, actions_->FullScreenTBX,
                                      [this] { return files_.Settings().SpecialFX(); });
    connect(title_, &TTitleStrip::movePressed, this, [this](QPoint globalPos) {
        if (behaviour_->IsNormalState())
            sticky_->BeginMove(globalPos);
    });
    connect(title_, &TTitleStrip::doubleClicked, this,
            [this] { RunGuarded([this] { behaviour_->ToggleFullScreen(); }); });
    connect(title_, &TTitleStrip::hideClicked, this,
            [this] { RunGuarded([this] { behaviour_->MinimizeButtonClick(); }); });
}

void TMainForm::BuildTray() {
    tray_ = new QSystemTrayIcon(Pictures::AppIcon(), this);
    tray_->setToolTip(QStringLiteral("Tasklume"));
    tray_->setContextMenu(actions_->MainPopupMenu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                    RunGuarded([this] { RestoreMainWindow(); });
            });
    tray_->show();
}

void TMainForm::BindCommands() {
    TMainActions::Bind(actions_->ExitTBX, [this] { ExitTBXClick(); });
    TMainActions::Bind(actions_->ExitItem2, [this] { ExitTBXClick(); });
    TMainActions::Bind(actions_->OpenItem, [this] { RestoreMainWindow(); });
    TMainActions::Bind(actions_->FullScreenTBX, [this] { behaviour_->ToggleFullScreen(); });
    BindTaskCommands();
    BindTabCommands();
    EndTabRenameOnPresses();
}

void TMainForm::BindTaskCommands() {
    TTaskCommands* commands = taskCommands_;
    const TMainActions& a = *actions_;
    TMainActions::BindAll({a.RemoveTaskTBX, a.RemoveTaskTBX2, a.RemoveTaskTBX3},
                          [commands] { commands->DeleteSelectedTasks(); });
    TMainActions::BindAll({a.FinishedTBX, a.FinishedTBX2},
                          [commands] { commands->MarkSelectedTasks(true); });
    TMainActions::BindAll({a.UnfinishedTBX, a.UnfinishedTBX2},
                          [commands] { commands->MarkSelectedTasks(false); });
    TMainActions::Bind(a.PurgeTBX, [commands] { commands->PurgeFinishedTasks(); });
    TMainActions::BindAll({a.OpenAttachmentTBX, a.OpenAttachmentTBX2, a.OpenAttachmentTBX3},
                          [commands] { commands->OpenAttachment(); });

    TTaskListView* list = taskList_->View();
    const auto guarded = [](std::function<void()> command) {
        return [command = std::move(command)] {
            RunGuarded(command);
        };
    };
    connect(list, &TTaskListView::deletePressed, this,
            guarded([commands] { commands->DeleteSelectedTasks(); }));
    connect(list, &TTaskListView::enterPressed, this,
            guarded([commands] { commands->EditCurrentTask(); }));
    connect(list, &TTaskListView::plusPressed, this, guarded([commands] { commands->NewTask(); }));
    connect(list, &TTaskListView::doubleClickedBeyondCheckBoxes, this,
            guarded([commands] { commands->ListDoubleClicked(); }));
    connect(DaMainPanel, &TTaskListPanel::emptyListDoubleClicked, this,
            guarded([commands] { commands->NewTask(); }));
}

void TMainForm::BindTabCommands() {
    TTabStrip* strip = tabStrip_;
    strip->SetRemoveTask([this](const TXMLToDoType& task) { taskCommands_->RemoveTask(task); });
    strip->SetMenuActions(actions_->CreateTabTBX, actions_->RenameTabTBX, actions_->DeleteTabTBX);
    strip->SetDragSource(taskList_->View());
    TMainActions::Bind(actions_->CreateTabTBX, [strip] { strip->CreateTab(); });
    TMainActions::Bind(actions_->RenameTabTBX, [strip] { strip->StartTabRename(); });
    TMainActions::Bind(actions_->DeleteTabTBX, [strip] { strip->DeleteCurrentTab(); });
    connect(strip, &TTabStrip::tasksDropped, this,
            [this](int tab) { RunGuarded([&] { MoveSelectedTasksToTab(tab); }); });
}

// A press anywhere outside the strip and its rename box ends a rename: on
// the list, the choosers, the empty-list panel, the quick-actions panel,
// the menu bar, the toolbar and the window's own surface.
void TMainForm::EndTabRenameOnPresses() {
    connect(taskList_->View(), &TTaskListView::pressed, tabStrip_, &TTabStrip::EndTabRename);
    connect(DaMainPanel, &TTaskListPanel::pressed, tabStrip_, &TTabStrip::EndTabRename);
    for (TChooserPanel* chooser : {DaMainPanel->DaSortByPanel(), DaMainPanel->DaCategoryPanel()})
        connect(chooser, &TChooserPanel::activated, tabStrip_, &TTabStrip::EndTabRename);
    for (QWidget* area : std::initializer_list<QWidget*>{IWantToPanel, actions_->TheMenu,
                                                         actions_->TheToolbar, title_})
        area->installEventFilter(this);
    for (QWidget* part : IWantToPanel->findChildren<QWidget*>())
        part->installEventFilter(this);
    for (QWidget* part : actions_->TheToolbar->findChildren<QWidget*>())
        part->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        tabStrip_->EndTabRename();
    return QWidget::eventFilter(watched, event);
}

void TMainForm::mousePressEvent(QMouseEvent* event) {
    tabStrip_->EndTabRename();
    QWidget::mousePressEvent(event);
}

void TMainForm::MoveSelectedTasksToTab(int tab) {
    TabOperations::MoveTasksToTab(taskList_->SelectedTasks(), tab);
    taskList_->RefreshTaskList();
}

// Each step runs on its own: a step that fails is reported and the later
// steps still run, so one bad setting never leaves the window half made.
void TMainForm::FormCreate() {
    TDataFiles& files = files_;
    RunGuarded([&] { tabStrip_->AttachScrollButtonHook(); });
    RunGuarded([&] { SeedTaskCategories(files.Tasks().ToDoData(), files.Configuration().Data()); });
    RunGuarded([&] { tabStrip_->LoadTabs(); });
    RunGuarded([&] { tabStrip_->SelectStartTab(files.Settings().LastTab()); });
    RunGuarded([&] { ChooseMenuTheme(); });
    // From here on, selecting a tab rebuilds the list.
    tabStrip_->SetRefreshTaskList([this] { taskList_->RefreshTaskList(); });
    RunGuarded([&] { taskList_->SelectSort(files.Settings().LastTaskSort()); });
    RunGuarded([&] { taskList_->SetCategoryCaption(files.Settings().LastTaskCategory()); });
    RunGuarded([&] { TFormPos::RestorePlacement(kProductKey, this); });
    RunGuarded([&] { ApplySettings(); });
    RunGuarded([&] { SetQuickActionsVisible(files.Settings().IWantToVisible()); });
    startMinimized_ = !arguments_.isEmpty() && arguments_.first() == QLatin1String("minimize");
}

void TMainForm::ChooseMenuTheme() {
    ApplyMenuTheme(MenuThemeName(GetOsVersion()), DaMenuToolbarPanel);
}

// Edge snapping and stay-on-top from the settings.
void TMainForm::ApplySettings() {
    const TXMLConfigurationType settings = files_.Settings();
    sticky_->SetActive(settings.StickToBorders());
    const bool onTop = settings.AlwaysOnTop();
    if (onTop != bool(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            show();
    }
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the program's own showings: the window system's (the window
    // coming back from minimized, or mapped after show()) keep the list
    // and its selection as they are.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TMainForm::FormShow() {
    KeepFormInWorkArea(this);
    RebuildCategoryMenus();
    taskList_->RefreshTaskList();
    QApplication::processEvents();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    tray_->hide();
    QApplication::quit();
}

bool TMainForm::FormClose() {
    if (!SaveAll(false)) {
        const TMessageBoxes::Answer answer =
            TMessageBoxes::Current().Show(QStringLiteral("Warning"), TMessageBoxes::Icon::Warning,
                                          TMessageBoxes::Buttons::YesNo, kQuitQuestion);
        if (answer != TMessageBoxes::Answer::Yes)
            return false;
    }
    RunGuarded([this] { TFormPos::SavePlacement(kProductKey, this, true); });
    return true;
}

bool TMainForm::SaveAll(bool silent) {
    try {
        files_.Settings().SetLastTaskSort(taskList_->SortCaption());
        files_.Settings().SetLastTaskCategory(taskList_->CategoryCaption());
        files_.SaveConfiguration();
        files_.SaveTasks();
        return true;
    } catch (const TError& error) {
        if (!silent)
            ShowError(error.message());
        return false;
    }
}

void TMainForm::RebuildCategoryMenus() {
    taskList_->RebuildCategoryMenus();
    rebuildEditorCategories_();
}

void TMainForm::RestoreMainWindow() {
    behaviour_->RestoreMainWindow();
}

void TMainForm::ExitTBXClick() {
    close();
}

void TMainForm::IWantToTitleClick() {
    const bool expanded = !files_.Settings().IWantToVisible();
    SetQuickActionsVisible(expanded);
    files_.Settings().SetIWantToVisible(expanded);
}

void TMainForm::SetQuickActionsVisible(bool expanded) {
    IWantToPanel->SetExpanded(expanded);
    LayOut();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TMainForm::LayOut() {
    const int w = width();
    const int h = height();
    title_->setGeometry(1, 1, w - 2, TTitleStrip::kHeight);
    const int barsTop = 1 + TTitleStrip::kHeight;
    DaMenuToolbarPanel->setGeometry(1, barsTop, w - 2, DaMenuToolbarPanel->sizeHint().height());
    const int panelHeight = IWantToPanel->height();
    const int panelTop = h - panelHeight - kMargin;
    IWantToPanel->setGeometry(kMargin, panelTop, w - 2 * kMargin, panelHeight);
    const int mainTop = DaMenuToolbarPanel->geometry().bottom() + 1 + kMargin;
    DaMainPanel->setGeometry(kMargin, mainTop, w - 2 * kMargin, panelTop - mainTop);
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kWindowBlue));
    painter.setPen(ToQColor(kOutline));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
