#pragma once

#include "data/DataU.h"
#include "data/ToDoU.h"
#include "widgets/DaPanelU.h"

#include <QPointer>
#include <QRect>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;
class TDaRollover;
class TRenamerEdit;

// The tab strip under the task list: one entry per `ATab` of the task
// document, in order, showing its padded title; the current entry is the
// current tab. Beside it, the button that opens the tab menu; over it,
// while a tab is renamed, the rename box.
//
// Selecting a tab, by a left press on it or by SelectTab, first stores its
// number as `LastTab` and then, once it is current, ends any rename and
// rebuilds the list. The strip takes no other way to change its current
// tab: it never takes the focus (no keys), ignores the wheel, and shows
// titles without mnemonics.
class TTabStrip final : public TDaPanel {
    Q_OBJECT

public:
    TTabStrip(TToDoDocument& tasks, std::function<TXMLConfigurationType()> settings,
              QWidget* parent);

    // The list rebuild after a selection; nothing until it is set, since
    // the list is made after the strip.
    void SetRefreshTaskList(std::function<void()> refresh);
    // How a tab's tasks are removed when the tab is deleted: the main
    // window closes their notes first. Until set, the task is only taken
    // out of the document.
    void SetRemoveTask(std::function<void(TXMLToDoType)> removeTask);
    // The tab menu shows these three commands, as the File menu does; the
    // owner binds them to CreateTab, StartTabRename and DeleteCurrentTab.
    void SetMenuActions(QAction* createTab, QAction* renameTab, QAction* deleteTab);
    // Task rows may be dropped onto a tab only when dragged from here.
    void SetDragSource(QWidget* taskList);
    // The uptime in milliseconds, wrapping at 32 bits.
    void SetTickCount(std::function<quint32()> clock);

    // Start-up: the entries from `Tabs` with no tab current, then the
    // stored tab, or the first one when `n` names none.
    void LoadTabs();
    void SelectStartTab(int n);

    // -1 while no tab is current.
    int CurrentTab() const;
    // Selects tab `n` as a press on it would; nothing when it is current
    // already or names no tab.
    void SelectTab(int n);
    static QString PadTabTitle(const QString& title);

    void CreateTab();
    void StartTabRename();
    void PlaceRenameBox();
    void EndTabRename();
    bool IsRenaming() const;
    // Asks first when the tab holds tasks; the last tab is never deleted.
    void DeleteCurrentTab();
    void RemoveCurrentTab();
    QString UniqueTabTitle(const QString& base) const;

    // A press on a scroll button of the strip ends a rename before the
    // strip scrolls.
    void AttachScrollButtonHook();

    // The tab whose area holds `pos` (strip coordinates), or -1: only the
    // shown part of the strip counts, not what lies under its scroll
    // buttons or beyond its height.
    int TabUnderPointer(QPoint pos) const;

    QTabBar* TheTabSet() const { return tabSet_; }
    QLineEdit* RenamerEdit() const;
    QMenu* TabsPopup() const { return tabsPopup_; }
    QWidget* ProjRollover() const;

signals:
    // Task rows were dropped onto tab `tab`, which is not the current one.
    void tasksDropped(int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTabSet();
    void BuildRenamer();
    void BuildRollover();

    QString Entry(int index) const;
    void SetEntry(int index, const QString& text);
    void AppendEntry(const QString& text);

    void TheTabSetChange(int newTab);
    void TheTabSetClick();
    void TheTabSetMouseDown(QMouseEvent* event);
    bool TheTabSetDragOver(QDropEvent* event) const;
    void TheTabSetDragDrop(QDropEvent* event);
    void RenamerEditChange(const QString& text);
    void ProjRolloverClick();

    QToolButton* ScrollButton(bool right) const;
    QRect ShownTabArea() const;
    void ScrollToShow(int index);

    TToDoDocument& tasks_;
    std::function<TXMLConfigurationType()> settings_;
    std::function<void()> refreshTaskList_;
    std::function<void(TXMLToDoType)> removeTask_;
    std::function<quint32()> tickCount_;
    QPointer<QWidget> dragSource_;

    QTabBar* tabSet_ = nullptr;
    TRenamerEdit* renamer_ = nullptr;
    TDaRollover* rollover_ = nullptr;
    QMenu* tabsPopup_ = nullptr;
    QAction* tabColorItem_ = nullptr;

    // LoadTabs leaves no tab current, although the bar makes its first
    // entry current as soon as it has one.
    bool noCurrentTab_ = true;
    quint32 lastPressTick_ = 0;
    bool scrollHookAttached_ = false;
};
