#include "ui/main/MainF.h"

#include "data/DataFiles.h"
#include "data/HotKeySettings.h"
#include "reminders/ReminderCheck.h"
#include "reminders/SchedulerU.h"
#include "system/HotKeyU.h"
#include "system/PlatformServices.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/HelpWindow.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Pictures.h"
#include "ui/common/TaskFinisher.h"
#include "ui/main/ExportPrint.h"
#include "ui/main/MainActions.h"
#include "ui/main/MenuTheme.h"
#include "ui/main/QuickActionsPanel.h"
#include "ui/main/ReminderBalloon.h"
#include "ui/main/TabCommands.h"
#include "ui/main/TabStrip.h"
#include "ui/main/TaskCommands.h"
#include "ui/main/TaskList.h"
#include "ui/main/TaskListPanel.h"
#include "ui/main/TaskListView.h"
#include "ui/main/TitleStrip.h"
#include "ui/main/UpdateOffer.h"
#include "ui/main/WindowBehaviour.h"
#include "util/OsVersion.h"
#include "util/WebLinks.h"
#include "widgets/ClickLabel.h"
#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"
#include "widgets/DaPanelU.h"
#include "widgets/DaRolloverU.h"
#include "widgets/DaStickyFormU.h"
#include "widgets/KeyboardButton.h"
#include "widgets/WindowUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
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

TMainForm::TMainForm(TDataFiles& files, const TClock& clock, TPlatformServices& services,
                     const TProcessWide& processWide, QStringList arguments)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), files_(files), clock_(clock),
      services_(services), processWide_(processWide), arguments_(std::move(arguments)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tasklume"));
    setWindowIcon(Pictures::AppIcon());
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDesignWidth, kDesignHeight);
    BuildControls();
    BuildTray();
    BindCommands();
    SetKeyboardOrder();
}

TMainForm::~TMainForm() {
    tray_->hide();
}

void TMainForm::BuildControls() {
    actions_ = new TMainActions(this);
    title_ = new TTitleStrip(this);

    menuToolbarPanel_ = new TDaPanel(this);
    menuToolbarPanel_->setObjectName(QStringLiteral("DaMenuToolbarPanel"));
    menuToolbarPanel_->SetColor(SystemButtonFace());
    auto* bars = new QVBoxLayout(menuToolbarPanel_);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addWidget(actions_->TheMenu);
    bars->addWidget(actions_->TheToolbar);

    mainPanel_ = new TTaskListPanel(this);
    tabStrip_ = new TTabStrip(files_.Tasks(), clock_, mainPanel_);
    mainPanel_->SetTabStrip(tabStrip_);
    taskList_ = new TTaskList(files_.Tasks(), mainPanel_, actions_, *tabStrip_, clock_,
                              processWide_.finisher, this);
    taskCommands_ =
        new TTaskCommands(files_, *taskList_, services_.Shell(), processWide_.finisher, this);
    tabCommands_ = new TTabCommands(files_, *tabStrip_, *taskList_, *taskCommands_, this);

    quickActionsPanel_ = new TQuickActionsPanel(this, actions_->CategoriesTBX,
                                                actions_->CreateTabTBX, actions_->PurgeTBX);
    connect(quickActionsPanel_, &TQuickActionsPanel::titleClicked, this,
            [this] { RunGuarded([this] { IWantToTitleClick(); }); });

    syncStatus_ = new QLabel(this);
    syncStatus_->setObjectName(QStringLiteral("SyncStatus"));
    syncStatus_->setTextFormat(Qt::PlainText);
    syncStatus_->setStyleSheet(QStringLiteral("color: white;"));
    syncStatus_->hide();

    sticky_ = new TDaStickyForm(this);
    sticky_->SetThreshold(15);
    sticky_->SetAllowToLeaveScreen(false);
    sticky_->SetCanResize(true);

    behaviour_ = new TWindowBehaviour(this, actions_->FullScreenTBX, services_.Tray(),
                                      [this] { return files_.Settings().SpecialFX(); });
    connect(title_, &TTitleStrip::movePressed, this, [this](QPoint globalPos) {
        if (behaviour_->IsNormalState())
            sticky_->BeginMove(globalPos);
    });
    connect(title_, &TTitleStrip::doubleClicked, this,
            [this] { RunGuarded([this] { behaviour_->ToggleFullScreen(); }); });
    connect(title_, &TTitleStrip::hideClicked, this,
            [this] { RunGuarded([this] { behaviour_->MinimizeButtonClick(); }); });
    title_->ShowWhereHideGoes(services_.Tray().Available());
    connect(&services_.Tray(), &TTrayHost::availabilityChanged, title_,
            &TTitleStrip::ShowWhereHideGoes);
}

// The Tab key goes through the task area from top to bottom, then the
// quick actions, the hide button and the maker's logo (a stop only while it
// leads to the web site); the window opens on the list.
void TMainForm::SetKeyboardOrder() {
    QList<QWidget*> order{mainPanel_->DaSortByPanel(), mainPanel_->DaCategoryPanel(),
                          taskList_->View(), tabStrip_->TheTabSet(), tabStrip_->ProjRollover()};
    order << quickActionsPanel_->KeyboardStops() << title_->HideButton()
          << actions_->TheMenu->cornerWidget(Qt::TopRightCorner);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    taskList_->View()->setFocus();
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
    // Where no tray can come later, an icon without a tray would only have
    // Qt wait for a tray host it cannot watch for.
    if (QSystemTrayIcon::isSystemTrayAvailable() || services_.TrayCanComeLater())
        tray_->show();
}

void TMainForm::BindCommands() {
    TMainActions::Bind(actions_->ExitTBX, [this] { ExitTBXClick(); });
    TMainActions::Bind(actions_->ExitItem2, [this] { ExitTBXClick(); });
    TMainActions::Bind(actions_->OpenItem, [this] { RestoreMainWindow(); });
    TMainActions::Bind(actions_->FullScreenTBX, [this] { behaviour_->ToggleFullScreen(); });
    BindTaskCommands();
    BindTabCommands();
    BindExportAndPrint();
    BindReminders();
    BindHelpAndWebLinks();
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
    const auto guarded = [](auto command) {
        return [command] {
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
    connect(mainPanel_, &TTaskListPanel::emptyListDoubleClicked, this,
            guarded([commands] { commands->NewTask(); }));
    ShowFinishedTasks();
}

// A task finished anywhere (the list, a note, the reminder window) shows
// its new state in its row; a repeating one says where it went.
void TMainForm::ShowFinishedTasks() {
    TTaskFinisher& finisher = processWide_.finisher;
    connect(&finisher, &TTaskFinisher::changed, taskList_, &TTaskList::RepaintTask);
    connect(&finisher, &TTaskFinisher::occurrenceMoved, mainPanel_,
            [this](const TXMLToDoType&, QDate nextDue) {
                mainPanel_->ShowPassingLine(TTaskFinisher::NextLine(nextDue));
            });
}

void TMainForm::BindTabCommands() {
    TTabStrip* strip = tabStrip_;
    TTabCommands* commands = tabCommands_;
    strip->SetMenuActions(actions_->CreateTabTBX, actions_->RenameTabTBX, actions_->DeleteTabTBX);
    strip->SetDragSource(taskList_->View());
    TMainActions::Bind(actions_->CreateTabTBX, [commands] { commands->CreateTab(); });
    TMainActions::Bind(actions_->RenameTabTBX, [commands] { commands->StartTabRename(); });
    TMainActions::Bind(actions_->DeleteTabTBX, [commands] { commands->DeleteCurrentTab(); });
}

void TMainForm::BindExportAndPrint() {
    TToDoDocument& tasks = files_.Tasks();
    TMainActions::Bind(actions_->ExportTBX, [this, &tasks] { ExportTBXClick(this, tasks); });
    TMainActions::Bind(actions_->PrintTBX, [&tasks] { PrintTBXClick(tasks); });
}

void TMainForm::BindReminders() {
    balloon_ = new TReminderBalloon(*tray_, services_.Notifications(), this);
    reminderCheck_ = new TReminderCheck(files_, clock_, *balloon_, processWide_.reminderHold, this);
    updateOffer_ = new TUpdateOffer(processWide_.updater, files_, services_.Shell(), this);
    connect(reminderCheck_, &TReminderCheck::due, this, &TMainForm::FireReminder);
    connect(reminderCheck_, &TReminderCheck::dueTogether, this, &TMainForm::FireRemindersTogether);
    connect(reminderCheck_, &TReminderCheck::unreadable, this,
            [](const QString& message) { ShowError(message); });
    TMainActions::BindAll({actions_->YellowTBX, actions_->YellowTBX2},
                          [this] { YellowTBXClick(); });
}

void TMainForm::BindHelpAndWebLinks() {
    const TMainActions& a = *actions_;
    TMainActions::BindAll({a.HelpTopicsTBX, a.HelpTBX3, a.HelpItem},
                          [this] { ShowHelpTopic(THelpWindow::kStartTopic); });
    TMainActions::Bind(a.QuickTourTBX, [this] { ShowHelpTopic(THelpWindow::kQuickTourTopic); });
    // The site is a setting; without one the commands stay disabled.
    const QString site = files_.Settings().WebSite();
    const std::pair<QAction*, TWebPage> links[] = {{a.KorvaneWebTBX, TWebPage::HomePage},
                                                   {a.TasklumeWebTBX, TWebPage::ProductPage},
                                                   {a.SupportTBX, TWebPage::SupportForum}};
    for (const auto& [action, page] : links) {
        const QString address = WebPageAddress(site, page);
        if (address.isEmpty())
            continue;
        TMainActions::Bind(action, [this, address] { services_.Shell().OpenUrl(address); });
    }
    AddMenuBarLogo(WebPageAddress(site, TWebPage::HomePage));
}

// The maker's logo at the right end of the menu bar leads to the web
// site; without one it is only a picture.
void TMainForm::AddMenuBarLogo(const QString& homePage) {
    auto* logo = new TClickLabel(actions_->TheMenu);
    logo->setObjectName(QStringLiteral("MenuLogo"));
    logo->setPixmap(Pictures::MenuBarLogo());
    logo->setContentsMargins(0, 0, 4, 0);
    logo->setAccessibleName(QStringLiteral("Visit our site!"));
    actions_->TheMenu->setCornerWidget(logo, Qt::TopRightCorner);
    if (homePage.isEmpty()) {
        logo->setEnabled(false);
        return;
    }
    logo->setToolTip(QStringLiteral("Visit our site!"));
    logo->setCursor(Qt::PointingHandCursor);
    const auto open = [this, homePage] {
        RunGuarded([&] { services_.Shell().OpenUrl(homePage); });
    };
    connect(logo, &TClickLabel::clicked, this, open);
    TKeyboardButton::Make(logo, TKeyboardButton::Kind::Link, logo->accessibleName(),
                          QStringLiteral("Opens the Korvane web site in your browser"), open);
}

// A press anywhere outside the strip and its rename box ends a rename: on
// the list, the choosers, the empty-list panel, the quick-actions panel,
// the menu bar, the toolbar and the window's own surface.
void TMainForm::EndTabRenameOnPresses() {
    connect(taskList_->View(), &TTaskListView::pressed, tabStrip_, &TTabStrip::EndTabRename);
    connect(mainPanel_, &TTaskListPanel::pressed, tabStrip_, &TTabStrip::EndTabRename);
    for (TChooserPanel* chooser : {mainPanel_->DaSortByPanel(), mainPanel_->DaCategoryPanel()})
        connect(chooser, &TChooserPanel::activated, tabStrip_, &TTabStrip::EndTabRename);
    for (QWidget* area : std::initializer_list<QWidget*>{quickActionsPanel_, actions_->TheMenu,
                                                         actions_->TheToolbar, title_})
        area->installEventFilter(this);
    for (QWidget* part : quickActionsPanel_->findChildren<QWidget*>())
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

// Each step runs on its own: a step that fails is reported and the later
// steps still run, so one bad setting never leaves the window half made.
void TMainForm::FormCreate() {
    TDataFiles& files = files_;
    RunGuarded([&] { tabStrip_->AttachScrollButtonHook(); });
    RunGuarded([&] { SeedTaskCategories(files.Tasks().ToDoData(), files.Configuration().Data()); });
    RunGuarded([&] { tabStrip_->LoadTabs(); });
    RunGuarded([&] { tabStrip_->SelectStartTab(files.Settings().LastTab()); });
    RunGuarded([&] { ChooseMenuTheme(); });
    RunGuarded([&] {
        processWide_.scheduler.AddScheduledTask(1000, true, this, &TMainForm::CheckReminders);
    });
    // From here on, selecting a tab rebuilds the list: the start tab has
    // been chosen, and the sort choice that follows builds the list anyway,
    // with the category chosen before it: the very list the first showing
    // of the window asks for again.
    connect(tabStrip_, &TTabStrip::tabClicked, taskList_, &TTaskList::RefreshTaskList,
            Qt::UniqueConnection);
    RunGuarded([&] { taskList_->SetCategoryCaption(files.Settings().LastTaskCategory()); });
    RunGuarded([&] { taskList_->SelectSort(files.Settings().LastTaskSort()); });
    RunGuarded([&] { services_.Placement().RestorePlacement(kProductKey, this); });
    RunGuarded([&] { ApplySettings(); });
    RunGuarded([&] { SetQuickActionsVisible(files.Settings().IWantToVisible()); });
    startMinimized_ = !arguments_.isEmpty() && arguments_.first() == QLatin1String("minimize");
    RunGuarded([&] { updateOffer_->StartUpdateCheck(); });
}

void TMainForm::ChooseMenuTheme() {
    ApplyMenuTheme(MenuThemeName(GetOsVersion()), menuToolbarPanel_);
}

void TMainForm::ApplySettings() {
    const TXMLConfigurationType settings = files_.Settings();
    ApplyStartup(settings);
    ApplyHotKey(settings);
    // Where the desktop places the windows, it snaps none of them either.
    sticky_->SetActive(settings.StickToBorders() && services_.Placement().CanPlaceWindows());
    const bool onTop = settings.AlwaysOnTop();
    if (onTop != bool(windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            show();
    }
}

// Both entries go first, so that a change between "current user" and
// "all users" leaves no old entry behind. Failures are silent.
void TMainForm::ApplyStartup(const TXMLConfigurationType& settings) {
    static const QString name = QStringLiteral("Tasklume");
    static const QString parameters = QStringLiteral("minimize");
    TAutoStarter& starter = services_.AutoStarter();
    starter.RemoveFromStartup(name, true);
    starter.RemoveFromStartup(name, false);
    switch (settings.OnStartup()) {
    case 1:
        starter.AddToStartup(name, true, parameters);
        break;
    case 2:
        starter.AddToStartup(name, false, parameters);
        break;
    default:
        break;
    }
}

// Where the desktop has no global hot keys, nothing is taken; the options
// say why.
void TMainForm::ApplyHotKey(const TXMLConfigurationType& settings) {
    THotKeys& hotKeys = processWide_.hotKeys;
    hotKeys.SetWindowHandle(this);
    hotKeys.UnregisterAll();
    if (!settings.HotKeyEnabled() || !hotKeys.Available())
        return;
    const TXMLHotKeyType hotKey = settings.HotKey();
    hotKeys.AddHotKey(hotKey.Key(), HotKeyShiftState(hotKey),
                      [this] { RunGuarded([this] { RestoreMainWindow(); }); });
}

void TMainForm::CheckReminders() {
    reminderCheck_->CheckReminders();
}

void TMainForm::FireReminder(const TXMLToDoType& task, TReminderRoute route) {
    emit reminderSoundRequested(task);
    if (route == TReminderRoute::Balloon) {
        balloon_->Show(task);
        task.Reminder().SetEnabled(false);
    } else {
        emit reminderWindowRequested(task);
    }
}

void TMainForm::FireRemindersTogether(const std::vector<TXMLToDoType>& tasks,
                                      TReminderRoute route) {
    emit missedSoundRequested(tasks);
    if (route == TReminderRoute::Balloon) {
        balloon_->ShowTogether(tasks);
        for (const TXMLToDoType& task : tasks)
            task.Reminder().SetEnabled(false);
    } else {
        emit missedListRequested(tasks);
    }
}

void TMainForm::ShowHelpTopic(const QString& topic) {
    emit helpRequested(topic);
}

void TMainForm::YellowTBXClick() {
    const TXMLToDoType task = taskList_->CurrentTask();
    if (task)
        emit yellowNoteRequested(task);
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
    if (files_.Settings().ShowWelcome())
        emit welcomeRequested();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    tray_->hide();
    emit ended();
}

bool TMainForm::FormClose() {
    emit closing();
    if (!SaveAll(false)) {
        const TMessageBoxes::Answer answer =
            TMessageBoxes::Current().Show(QStringLiteral("Warning"), TMessageBoxes::Icon::Warning,
                                          TMessageBoxes::Buttons::YesNo, kQuitQuestion);
        if (answer != TMessageBoxes::Answer::Yes)
            return false;
    }
    RunGuarded([this] { services_.Placement().SavePlacement(kProductKey, this, true); });
    return true;
}

bool TMainForm::SaveAll(bool silent) {
    const QString failure = SaveAllReportingFailure();
    if (!failure.isEmpty() && !silent)
        ShowError(failure);
    return failure.isEmpty();
}

QString TMainForm::SaveAllReportingFailure() {
    try {
        files_.Settings().SetLastTaskSort(taskList_->SortCaption());
        files_.Settings().SetLastTaskCategory(taskList_->CategoryCaption());
        files_.SaveConfiguration();
        files_.SaveTasks();
        return {};
    } catch (const TError& error) {
        return error.message();
    }
}

void TMainForm::RebuildCategoryMenus() {
    taskList_->RebuildCategoryMenus();
    emit categoryMenusRebuilt();
}

int TMainForm::TabCount() const {
    return tabStrip_->TabCount();
}

void TMainForm::SelectTab(int tab) {
    tabStrip_->SelectTab(tab);
}

bool TMainForm::SelectTaskRow(const TXMLToDoType& task) {
    return taskList_->SelectTask(task);
}

void TMainForm::ShowAtStart() {
    if (startMinimized_)
        behaviour_->ShowMinimizedAtStart();
    else
        show();
}

void TMainForm::RestoreMainWindow() {
    behaviour_->RestoreMainWindow();
}

void TMainForm::ExitTBXClick() {
    CancelModalWindows();
    close();
}

void TMainForm::EndNow() {
    if (ending_)
        return;
    ending_ = true;
    reminderCheck_->Stop();
    CancelModalWindows();
    emit closing();
    // Nobody is there to answer a question now: a failed save leaves the
    // old file whole and is reported where the session keeps its output.
    const QString failure = SaveAllReportingFailure();
    if (!failure.isEmpty())
        qWarning("Tasklume could not save its data while ending (%s); the files keep their "
                 "last saved state.",
                 qUtf8Printable(failure));
    RunGuarded([this] { services_.Placement().SavePlacement(kProductKey, this, true); });
    tray_->hide();
    emit ended();
}

void TMainForm::IWantToTitleClick() {
    const bool expanded = !files_.Settings().IWantToVisible();
    SetQuickActionsVisible(expanded);
    files_.Settings().SetIWantToVisible(expanded);
}

void TMainForm::SetQuickActionsVisible(bool expanded) {
    quickActionsPanel_->SetExpanded(expanded);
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
    menuToolbarPanel_->setGeometry(1, barsTop, w - 2, menuToolbarPanel_->sizeHint().height());
    const int panelHeight = quickActionsPanel_->height();
    const int panelTop = h - panelHeight - kMargin;
    quickActionsPanel_->setGeometry(kMargin, panelTop, w - 2 * kMargin, panelHeight);
    int mainBottom = panelTop;
    if (!syncStatus_->isHidden()) {
        const int lineHeight = syncStatus_->sizeHint().height();
        mainBottom = panelTop - lineHeight - kMargin;
        syncStatus_->setGeometry(kMargin + 2, mainBottom + kMargin / 2, w - 2 * kMargin - 4,
                                 lineHeight);
    }
    const int mainTop = menuToolbarPanel_->geometry().bottom() + 1 + kMargin;
    mainPanel_->setGeometry(kMargin, mainTop, w - 2 * kMargin, mainBottom - mainTop);
}

void TMainForm::ShowSyncStatus(const QString& line) {
    const bool shownBefore = !syncStatus_->isHidden();
    syncStatus_->setText(line);
    syncStatus_->setAccessibleName(line);
    syncStatus_->setToolTip(line); // a long reason shows whole there
    syncStatus_->setHidden(line.isEmpty());
    tray_->setToolTip(line.isEmpty() ? QStringLiteral("Tasklume")
                                     : QStringLiteral("Tasklume\n") + line);
    if (shownBefore != !line.isEmpty())
        LayOut();
}

QString TMainForm::SyncStatusLine() const {
    return syncStatus_->text();
}

void TMainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kWindowBlue));
    painter.setPen(ToQColor(kOutline));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
