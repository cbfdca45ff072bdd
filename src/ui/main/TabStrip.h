#pragma once

#include "data/ToDoU.h"
#include "widgets/DaPanelU.h"

#include <QPointer>
#include <QRect>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QTabBar;
class QToolButton;
class TClock;
class TDaRollover;
class TRenamerEdit;

// The tab strip under the task list: one entry per `ATab` of the task
// document, in order, showing its padded title; the current entry is the
// current tab. Beside it, the button that opens the tab menu; over it,
// while a tab is renamed, the rename box.
//
// The strip is a view: it reads the tab titles, shows them and reports what
// the user does; the tab commands change the document. Selecting a tab, by
// a left press on it, by the keyboard or by SelectTab, reports the change
// before the tab is current (`tabChanging`) and, once it is, ends any rename
// and reports the click (`tabClicked`). Every way of choosing a tab takes
// these steps: the bar's own ways that would skip them (a page tab's
// accessibility action, a selection through the accessibility interface)
// are turned back and taken through them. The wheel does nothing, and
// titles show without mnemonics.
//
// Tab reaches the strip; Left, Right, Home and End then select a tab.
// Ctrl+Page Up and Ctrl+Page Down select the previous and the next tab from
// anywhere in the window.
class TTabStrip final : public TDaPanel {
    Q_OBJECT

public:
    // Two presses closer than 250 milliseconds of the clock's tick count
    // are a double click.
    TTabStrip(TToDoDocument& tasks, const TClock& clock, QWidget* parent);

    // The tab menu shows these three commands, as the File menu does; the
    // owner binds them to the tab commands.
    void SetMenuActions(QAction* createTab, QAction* renameTab, QAction* deleteTab);
    // Task rows may be dropped onto a tab only when dragged from here.
    void SetDragSource(QWidget* taskList);

    // Start-up: the entries from `Tabs` with no tab current, then the
    // stored tab, or the first one when `n` names none.
    void LoadTabs();
    void SelectStartTab(int n);

    // -1 while no tab is current.
    int CurrentTab() const;
    // Selects tab `n` as a press on it would; nothing when it is current
    // already or names no tab.
    void SelectTab(int n);
    // Selects the tab `step` places from the current one, when there is one.
    void SelectNeighbourTab(int step);
    static QString PadTabTitle(const QString& title);

    int TabCount() const;
    // The entries as shown, each a padded title.
    QStringList Entries() const;
    // A new last entry for a tab just added to the document.
    void AppendTab(const QString& title);
    // Takes entry `index` away. The current entry becomes the one that
    // followed, or the new last one, without a selection: nothing is
    // reported, and the rename ends.
    void RemoveTab(int index);

    void StartTabRename();
    void PlaceRenameBox();
    void EndTabRename();
    bool IsRenaming() const;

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
    // Tab `tab` is about to become current.
    void tabChanging(int tab);
    // A tab was selected and is current now.
    void tabClicked();
    // Every change of the rename box's text, typed or set: the current
    // tab's entry shows it already.
    void titleEdited(int tab, const QString& title);
    // Task rows were dropped onto tab `tab`, which is not the current one.
    void tasksDropped(int tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTabSet();
    void BuildRenamer();
    void BuildRollover();
    void BuildTabKeys();

    QString Entry(int index) const;
    void SetEntry(int index, const QString& text);
    void AppendEntry(const QString& text);

    void TheTabSetChange(int newTab);
    void TheTabSetCurrentChanged(int index);
    void TheTabSetClick();
    void TheTabSetMouseDown(QMouseEvent* event);
    bool TheTabSetKeyDown(const QKeyEvent* event);
    bool TheTabSetDragOver(QDropEvent* event) const;
    void TheTabSetDragDrop(QDropEvent* event);
    void RenamerEditChange(const QString& text);
    void ProjRolloverClick();

    QToolButton* ScrollButton(bool right) const;
    QRect ShownTabArea() const;
    void ScrollToShow(int index);

    TToDoDocument& tasks_;
    const TClock& clock_;
    QPointer<QWidget> dragSource_;

    QTabBar* tabSet_ = nullptr;
    TRenamerEdit* renamer_ = nullptr;
    TDaRollover* rollover_ = nullptr;
    QMenu* tabsPopup_ = nullptr;
    QAction* tabColorItem_ = nullptr;

    // LoadTabs leaves no tab current, although the bar makes its first
    // entry current as soon as it has one.
    bool noCurrentTab_ = true;
    // The bar's current entry, and whether the strip is changing it itself.
    int barIndex_ = -1;
    bool changingBar_ = false;
    quint32 lastPressTick_ = 0;
    bool scrollHookAttached_ = false;
};
