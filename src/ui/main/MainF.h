#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QSystemTrayIcon;
class TDaPanel;
class TDaStickyForm;
class TDataFiles;
class TMainActions;
class TQuickActionsPanel;
class TTabStrip;
class TTaskCommands;
class TTaskList;
class TTaskListPanel;
class TTitleStrip;
class TWindowBehaviour;

// The main window: frameless, with its own title strip, the menu bar and
// toolbar, the task area and the quick-actions panel, and the tray icon.
// It assembles its parts and runs the program's start-up and shutdown
// steps; the behaviour itself lives in the parts.
class TMainForm final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 304;
    static constexpr int kMinimumHeight = 400;
    static inline const QString kProductKey = QStringLiteral("Korvane\\Tasklume");

    // Builds the window and runs its creation steps. `arguments` are the
    // program's command-line arguments without the program name.
    TMainForm(TDataFiles& files, QStringList arguments);
    ~TMainForm() override;

    // The window stays hidden at start when the program was started with
    // the argument "minimize".
    bool StartsMinimized() const { return startMinimized_; }

    // Stores the sort and filter choices, then writes both documents; on a
    // failure reports it unless `silent`.
    bool SaveAll(bool silent);
    void RestoreMainWindow();
    void ExitTBXClick();
    void SetQuickActionsVisible(bool expanded);
    // Refills every list of categories: the filter menu, and the editor's
    // list through the hook the editor's owner sets.
    void RebuildCategoryMenus();
    void SetRebuildEditorCategories(std::function<void()> rebuild) {
        rebuildEditorCategories_ = std::move(rebuild);
    }
    void IWantToTitleClick();

    TMainActions* Actions() const { return actions_; }
    TTaskList* TaskList() const { return taskList_; }
    TTaskCommands* TaskCommands() const { return taskCommands_; }
    TTabStrip* TabStrip() const { return tabStrip_; }
    TWindowBehaviour* Behaviour() const { return behaviour_; }
    TDaStickyForm* StickyForm() const { return sticky_; }
    QSystemTrayIcon* TrayIcon() const { return tray_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildTray();
    void BindCommands();
    void BindTaskCommands();
    void BindTabCommands();
    void EndTabRenameOnPresses();
    void MoveSelectedTasksToTab(int tab);
    void LayOut();

    void FormCreate();
    void FormShow();
    bool FormClose();
    void ChooseMenuTheme();
    void ApplySettings();

    TDataFiles& files_;
    std::function<void()> rebuildEditorCategories_ = [] {
    };
    QStringList arguments_;
    bool startMinimized_ = false;

    TMainActions* actions_ = nullptr;
    TTitleStrip* title_ = nullptr;
    TDaPanel* DaMenuToolbarPanel = nullptr;
    TTaskListPanel* DaMainPanel = nullptr;
    TTabStrip* tabStrip_ = nullptr;
    TTaskList* taskList_ = nullptr;
    TTaskCommands* taskCommands_ = nullptr;
    TQuickActionsPanel* IWantToPanel = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    TDaStickyForm* sticky_ = nullptr;
    TWindowBehaviour* behaviour_ = nullptr;
};
