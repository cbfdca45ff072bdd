#pragma once

#include "data/DataU.h"
#include "reminders/ReminderCheck.h"
#include "ui/common/SettingsApplier.h"
#include "ui/common/TaskNavigator.h"
#include "ui/main/ProcessWide.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QSystemTrayIcon;
class TClock;
class TDaPanel;
class TDaStickyForm;
class TDataFiles;
class TMainActions;
class TPlatformServices;
class TQuickActionsPanel;
class TReminderBalloon;
class TTabCommands;
class TTabStrip;
class TTaskCommands;
class TTaskList;
class TTaskListPanel;
class TTitleStrip;
class TUpdateOffer;
class TWindowBehaviour;

// The main window: frameless, with its own title strip, the menu bar and
// toolbar, the task area and the quick-actions panel, and the tray icon.
// It assembles its parts and runs the program's creation, showing and
// closing steps; the behaviour itself lives in the parts.
//
// Constructing the window builds and binds its parts; its creation steps
// (FormCreate) run once the program has connected every window.
class TMainForm final : public QWidget, public TTaskNavigator, public TSettingsApplier {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 304;
    static constexpr int kMinimumHeight = 400;
    static inline const QString kProductKey = QStringLiteral("Korvane\\Tasklume");

    // `arguments` are the program's command-line arguments without the
    // program name. The reminder check runs on the process-wide scheduler
    // from the window's creation on, and the hot key brings it back.
    TMainForm(TDataFiles& files, const TClock& clock, TPlatformServices& services,
              const TProcessWide& processWide, QStringList arguments);
    ~TMainForm() override;

    // The creation steps, in their order; each one that fails is reported
    // and the others still run.
    void FormCreate();

    // The window stays hidden at start when the program was started with
    // the argument "minimize".
    bool StartsMinimized() const { return startMinimized_; }
    // Shows the window as the program starts: at once, or, with
    // "minimize", hidden in the tray, or minimised where there is no tray.
    void ShowAtStart();

    // Stores the sort and filter choices, then writes both documents; on a
    // failure reports it unless `silent`.
    bool SaveAll(bool silent);
    void RestoreMainWindow();
    // File/Exit: open modal windows close as if cancelled, then the
    // window closes the regular way.
    void ExitTBXClick();
    // Ends the program at once, whatever is open, for a termination signal
    // or the end of the desktop session: no reminder fires any more, menus
    // and modal windows close as if cancelled, open notes store their
    // text, both files are saved without asking anything, and `ended`
    // follows.
    void EndNow();
    void SetQuickActionsVisible(bool expanded);
    // Refills every list of categories: the filter menu here, the others
    // through `categoryMenusRebuilt`.
    void RebuildCategoryMenus();
    void IWantToTitleClick();

    // Brings the running program in line with the settings, in this
    // order: the log-on start, the hot key, edge snapping, stay-on-top. A
    // hot key another program holds raises "Can not set HotKey!" and the
    // later steps wait for the next time.
    void ApplySettings() override;

    // Once a second: fires every reminder that has come due.
    void CheckReminders();
    // Plays the task's sound, then shows the reminder as a balloon
    // (turning the reminder off) or in the reminder window, as the check
    // found the task's choice and the tray.
    void FireReminder(const TXMLToDoType& task, TReminderRoute route);
    // Many reminders at once: one sound, then one list of them all, or one
    // notification for the balloons (turning their reminders off).
    void FireRemindersTogether(const std::vector<TXMLToDoType>& tasks, TReminderRoute route);
    // Shows where the sync stands ("Synced 2 min ago") under the task area
    // and in the tray icon's tooltip; an empty line hides it.
    void ShowSyncStatus(const QString& line);
    QString SyncStatusLine() const;

    // Pins the current task to the desktop as a note.
    void YellowTBXClick();
    // Opens the help at a page ("What_Is_Tasklume.htm"...).
    void ShowHelpTopic(const QString& topic);

    // Taking the user to a task.
    int TabCount() const override;
    void SelectTab(int tab) override;
    bool SelectTaskRow(const TXMLToDoType& task) override;

    TMainActions* Actions() const { return actions_; }
    TTaskList* TaskList() const { return taskList_; }
    TTaskCommands* TaskCommands() const { return taskCommands_; }
    TTabStrip* TabStrip() const { return tabStrip_; }
    TWindowBehaviour* Behaviour() const { return behaviour_; }
    TDaStickyForm* StickyForm() const { return sticky_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    TReminderBalloon* Balloon() const { return balloon_; }

signals:
    // The filter menu has been refilled; the editor's list follows.
    void categoryMenusRebuilt();
    // A reminder fires: its sound, and its window unless it went to a
    // balloon. The window is modal: it has closed when the signal returns.
    void reminderSoundRequested(const TXMLToDoType& task);
    void reminderWindowRequested(const TXMLToDoType& task);
    // Many reminders came due at once: one sound for them all, and the
    // list of them when they are not balloons. The list is modal too.
    void missedSoundRequested(const std::vector<TXMLToDoType>& tasks);
    void missedListRequested(const std::vector<TXMLToDoType>& tasks);
    void yellowNoteRequested(const TXMLToDoType& task);
    void helpRequested(const QString& topic);
    // A showing of the window while the welcome window is wanted.
    void welcomeRequested();
    // The window closes the regular way; both files are saved right after.
    void closing();
    // The window has closed for good: the program may end.
    void ended();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void SetKeyboardOrder();
    void BuildTray();
    void BindCommands();
    void BindTaskCommands();
    void ShowFinishedTasks();
    void BindTabCommands();
    void BindExportAndPrint();
    void BindReminders();
    void BindHelpAndWebLinks();
    void AddMenuBarLogo(const QString& homePage);
    void EndTabRenameOnPresses();
    void LayOut();

    void FormShow();
    bool FormClose();
    // Saves both files; the reason of a failure, empty on success.
    QString SaveAllReportingFailure();
    void ChooseMenuTheme();
    void ApplyStartup(const TXMLConfigurationType& settings);
    void ApplyHotKey(const TXMLConfigurationType& settings);

    TDataFiles& files_;
    const TClock& clock_;
    TPlatformServices& services_;
    TProcessWide processWide_;
    QStringList arguments_;
    bool startMinimized_ = false;
    bool ending_ = false;

    TMainActions* actions_ = nullptr;
    TTitleStrip* title_ = nullptr;
    TDaPanel* menuToolbarPanel_ = nullptr;
    TTaskListPanel* mainPanel_ = nullptr;
    TTabStrip* tabStrip_ = nullptr;
    TTaskList* taskList_ = nullptr;
    TTaskCommands* taskCommands_ = nullptr;
    TTabCommands* tabCommands_ = nullptr;
    TQuickActionsPanel* quickActionsPanel_ = nullptr;
    QLabel* syncStatus_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    TReminderBalloon* balloon_ = nullptr;
    TReminderCheck* reminderCheck_ = nullptr;
    TUpdateOffer* updateOffer_ = nullptr;
    TDaStickyForm* sticky_ = nullptr;
    TWindowBehaviour* behaviour_ = nullptr;
};
