#include "ui/main/TabStrip.h"

#include "data/TabOperations.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/Pictures.h"
#include "ui/main/TabRenamer.h"
#include "util/Clock.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ColorMath.h"
#include "widgets/DaColors.h"
#include "widgets/DaRolloverU.h"
#include "widgets/KeyboardButton.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>

namespace {

constexpr TColor kStripColor = MakeColor(1, 72, 178);
constexpr TColor kOtherTabColor = MakeColor(140, 170, 230);
constexpr TColor kTabOutline = MakeColor(21, 50, 92);
constexpr int kRolloverSize = 21;
constexpr quint32 kDoubleClickMs = 250;

QString Rgb(TColor color) {
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(RedOf(color))
        .arg(GreenOf(color))
        .arg(BlueOf(color));
}

// The tabs hang below the list: open at the top, where they meet it, and
// rounded at the bottom. The current tab reaches down a little further.
QString TabSetStyleSheet() {
    return QStringLiteral("QTabBar { background: transparent; }"
                          "QTabBar::tab { color: black; background: %1; border: 1px solid %3;"
                          " border-top: none; border-bottom-left-radius: 4px;"
                          " border-bottom-right-radius: 4px; padding: 2px 0px 3px 0px;"
                          " margin: 0px 1px 2px 0px; }"
                          "QTabBar::tab:selected { background: %2; margin-bottom: 0px; }"
                          "QTabBar QToolButton { background: %1; border: 1px solid %3; }")
        .arg(Rgb(kOtherTabColor), QStringLiteral("white"), Rgb(kTabOutline));
}

QFont ArialPixels(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// Opens `menu` with its top-left corner at the control's bottom-left one.
void PopupBelow(QMenu* menu, QWidget* control) {
    menu->popup(control->mapToGlobal(QPoint(0, control->height())));
}

bool IsLeftPress(const QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

bool IsFromWidget(const QObject* source, const QWidget* widget) {
    for (const QObject* object = source; object; object = object->parent()) {
        if (object == widget)
            return true;
    }
    return false;
}

} // namespace

TTabStrip::TTabStrip(TToDoDocument& tasks, const TClock& clock, QWidget* parent)
    : TDaPanel(parent), tasks_(tasks), clock_(clock) {
    setObjectName(QStringLiteral("TabStrip"));
    SetColor(ToQColor(kStripColor));
    BuildTabSet();
    BuildRollover();
    BuildRenamer();
    BuildTabKeys();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(tabSet_, 1, Qt::AlignTop);
    row->addWidget(rollover_, 0, Qt::AlignTop);
    // As high as the tabs, which the style sheet sizes only once it applies.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TTabStrip::BuildTabSet() {
    tabSet_ = new QTabBar(this);
    tabSet_->setObjectName(QStringLiteral("TheTabSet"));
    tabSet_->setShape(QTabBar::RoundedSouth);
    tabSet_->setUsesScrollButtons(true);
    tabSet_->setElideMode(Qt::ElideNone);
    tabSet_->setExpanding(false);
    tabSet_->setDrawBase(false);
    tabSet_->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    tabSet_->setChangeCurrentOnDrag(false);
    tabSet_->setAcceptDrops(true);
    // The strip's own keys go through the selection steps (TheTabSetKeyDown);
    // a click does not take the focus from the list.
    tabSet_->setFocusPolicy(Qt::TabFocus);
    NameControl(tabSet_, QStringLiteral("Tabs"),
                QStringLiteral("The tabs of the task list: Left and Right choose a tab"));
    tabSet_->setFont(ArialPixels(12));
    tabSet_->setStyleSheet(TabSetStyleSheet());
    for (bool right : {false, true}) {
        if (QToolButton* button = ScrollButton(right))
            button->setFocusPolicy(Qt::NoFocus);
    }
    tabSet_->installEventFilter(this);
    connect(tabSet_, &QTabBar::currentChanged, this, &TTabStrip::TheTabSetCurrentChanged);
}

// Wherever the focus is in the window, as in other programs with tabs.
void TTabStrip::BuildTabKeys() {
    const std::pair<QKeyCombination, int> keys[] = {{Qt::CTRL | Qt::Key_PageDown, 1},
                                                    {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& [combination, step] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(combination), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, step] { RunGuarded([&] { SelectNeighbourTab(step); }); });
    }
}

void TTabStrip::BuildRenamer() {
    renamer_ = new TRenamerEdit(this);
    NameControl(renamer_, QStringLiteral("Tab title"),
                QStringLiteral("The new title of the current tab; Enter ends the rename"));
    connect(renamer_, &QLineEdit::textChanged, this,
            [this](const QString& text) { RunGuarded([&] { RenamerEditChange(text); }); });
    connect(renamer_, &TRenamerEdit::enterPressed, this, [this] { EndTabRename(); });
    connect(renamer_, &TRenamerEdit::focusLost, this, [this] { EndTabRename(); });
}

void TTabStrip::BuildRollover() {
    rollover_ = new TDaRollover(this);
    rollover_->setObjectName(QStringLiteral("ProjRollover"));
    rollover_->setFixedSize(kRolloverSize, kRolloverSize);
    rollover_->SetNormalPicture(Pictures::TabButton(Pictures::RolloverState::Normal));
    rollover_->SetOverPicture(Pictures::TabButton(Pictures::RolloverState::Over));
    rollover_->SetPushedPicture(Pictures::TabButton(Pictures::RolloverState::Pushed));
    rollover_->setCursor(Qt::PointingHandCursor);
    rollover_->installEventFilter(this);
    connect(rollover_, &TDaRollover::clicked, this,
            [this] { RunGuarded([this] { ProjRolloverClick(); }); });
    TKeyboardButton::Make(
        rollover_, TKeyboardButton::Kind::MenuButton, QStringLiteral("Tab menu"),
        QStringLiteral("Creates a new tab, or renames or deletes the current one"),
        [this] { RunGuarded([this] { ProjRolloverClick(); }); });

    tabsPopup_ = new QMenu(this);
    tabsPopup_->setObjectName(QStringLiteral("TabsPopup"));
    tabsPopup_->setAccessibleName(QStringLiteral("Tab menu"));
    // Tabs keep a colour, but the strip paints them all alike: the entry
    // and its palette are not offered.
    QMenu* tabColor = tabsPopup_->addMenu(QStringLiteral("Tab Color"));
    tabColor->setAccessibleName(tabColor->title());
    tabColorItem_ = tabColor->menuAction();
    tabColorItem_->setVisible(false);
}

void TTabStrip::SetMenuActions(QAction* createTab, QAction* renameTab, QAction* deleteTab) {
    tabsPopup_->insertActions(tabColorItem_, {createTab, renameTab, deleteTab});
}

void TTabStrip::SetDragSource(QWidget* taskList) {
    dragSource_ = taskList;
}

QLineEdit* TTabStrip::RenamerEdit() const {
    return renamer_;
}

QWidget* TTabStrip::ProjRollover() const {
    return rollover_;
}

// Ampersands are doubled on the bar, which would otherwise take them for
// mnemonics: underlined letters and shortcuts that switch tabs.
QString TTabStrip::Entry(int index) const {
    return tabSet_->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Screen readers get the title without its padding; a tab without a title
// still needs a name to be read by.
void TTabStrip::SetEntry(int index, const QString& text) {
    tabSet_->setTabText(index, QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    const QString title = text.trimmed();
    tabSet_->setAccessibleTabName(index, title.isEmpty() ? QStringLiteral("Untitled tab") : title);
}

// The bar makes its first entry current by itself.
void TTabStrip::AppendEntry(const QString& text) {
    const QScopedValueRollback changing(changingBar_, true);
    SetEntry(tabSet_->addTab(QString()), text);
}

QString TTabStrip::PadTabTitle(const QString& title) {
    return TabOperations::PadTabTitle(title);
}

void TTabStrip::LoadTabs() {
    {
        const QScopedValueRollback changing(changingBar_, true);
        while (tabSet_->count() > 0)
            tabSet_->removeTab(0);
    }
    noCurrentTab_ = true;
    const TXMLTabsType tabs = tasks_.ToDoData().Tabs();
    for (int i = 0; i < tabs.Count(); ++i)
        AppendEntry(PadTabTitle(tabs.ATab(i).Title()));
}

void TTabStrip::SelectStartTab(int n) {
    const int count = tabSet_->count();
    if (count == 0)
        return;
    SelectTab(n >= 0 && n < count ? n : 0);
}

int TTabStrip::CurrentTab() const {
    return noCurrentTab_ ? -1 : tabSet_->currentIndex();
}

void TTabStrip::SelectTab(int n) {
    if (n < 0 || n >= tabSet_->count() || n == CurrentTab())
        return;
    TheTabSetChange(n);
    noCurrentTab_ = false;
    {
        const QScopedValueRollback changing(changingBar_, true);
        tabSet_->setCurrentIndex(n);
    }
    TheTabSetClick();
}

void TTabStrip::SelectNeighbourTab(int step) {
    const int current = CurrentTab();
    if (current >= 0)
        SelectTab(current + step);
}

void TTabStrip::TheTabSetChange(int newTab) {
    emit tabChanging(newTab);
}

// A change the strip did not make itself. Assistive technology chooses a
// tab through the bar, behind the selection steps: the bar goes back to
// the tab it showed, and the choice takes the steps from there.
void TTabStrip::TheTabSetCurrentChanged(int index) {
    const int before = barIndex_;
    barIndex_ = index;
    if (changingBar_ || index < 0)
        return;
    {
        const QScopedValueRollback changing(changingBar_, true);
        tabSet_->setCurrentIndex(before);
    }
    RunGuarded([&] { SelectTab(index); });
}

void TTabStrip::TheTabSetClick() {
    EndTabRename();
    emit tabClicked();
}

// Runs before the strip handles the press, so the first press of a double
// click has already selected the tab that the second one renames.
void TTabStrip::TheTabSetMouseDown(QMouseEvent*) {
    const quint32 now = clock_.TickCount();
    if (quint32(now - lastPressTick_) < kDoubleClickMs) {
        StartTabRename();
        return;
    }
    lastPressTick_ = now;
}

// The bar's own handling of these keys would change the current tab
// behind the selection steps.
bool TTabStrip::TheTabSetKeyDown(const QKeyEvent* event) {
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
        SelectNeighbourTab(-1);
        return true;
    case Qt::Key_Right:
        SelectNeighbourTab(1);
        return true;
    case Qt::Key_Home:
        SelectTab(0);
        return true;
    case Qt::Key_End:
        SelectTab(TabCount() - 1);
        return true;
    default:
        return false;
    }
}

bool TTabStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabSet_) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            bool handled = false;
            RunGuarded([&] { handled = TheTabSetKeyDown(static_cast<QKeyEvent*>(event)); });
            return handled;
        }
        case QEvent::Paint:
            if (!tabSet_->hasFocus() || CurrentTab() < 0)
                return false;
            // The bar's own focus frame is too faint on the strip's colours.
            static_cast<QObject*>(tabSet_)->event(event);
            PaintFocusMark(tabSet_, tabSet_->tabRect(CurrentTab()).adjusted(3, 2, -4, -4));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (IsLeftPress(event)) {
                auto* press = static_cast<QMouseEvent*>(event);
                RunGuarded([&] {
                    TheTabSetMouseDown(press);
                    SelectTab(tabSet_->tabAt(press->position().toPoint()));
                });
            }
            return false;
        case QEvent::Wheel:
            return true;
        case QEvent::ContextMenu:
            tabsPopup_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            // Accepted for any position, so that the moves that follow
            // decide by the tab under the pointer.
            if (dragSource_ && IsFromWidget(enter->source(), dragSource_))
                enter->acceptProposedAction();
            else
                enter->ignore();
            return true;
        }
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            if (TheTabSetDragOver(move))
                move->acceptProposedAction();
            else
                move->ignore();
            return true;
        }
        case QEvent::Drop:
            RunGuarded([&] { TheTabSetDragDrop(static_cast<QDropEvent*>(event)); });
            return true;
        default:
            return false;
        }
    }
    if (watched == rollover_ && event->type() == QEvent::MouseButtonPress) {
        EndTabRename();
        return false;
    }
    if (IsLeftPress(event) && (watched == ScrollButton(false) || watched == ScrollButton(true)))
        EndTabRename();
    return false;
}

bool TTabStrip::TheTabSetDragOver(QDropEvent* event) const {
    if (!dragSource_ || !IsFromWidget(event->source(), dragSource_))
        return false;
    const int tab = TabUnderPointer(event->position().toPoint());
    return tab >= 0 && tab != CurrentTab();
}

void TTabStrip::TheTabSetDragDrop(QDropEvent* event) {
    if (!TheTabSetDragOver(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit tasksDropped(TabUnderPointer(event->position().toPoint()));
}

QToolButton* TTabStrip::ScrollButton(bool right) const {
    return tabSet_->findChild<QToolButton*>(right ? QStringLiteral("ScrollRightButton")
                                                  : QStringLiteral("ScrollLeftButton"),
                                            Qt::FindDirectChildrenOnly);
}

// The part of the strip where tabs show: up to the scroll buttons while
// they are there.
QRect TTabStrip::ShownTabArea() const {
    int right = tabSet_->width();
    for (bool isRight : {false, true}) {
        const QToolButton* button = ScrollButton(isRight);
        if (button && button->isVisibleTo(tabSet_))
            right = qMin(right, button->x());
    }
    return QRect(0, 0, right, tabSet_->height());
}

int TTabStrip::TabUnderPointer(QPoint pos) const {
    if (pos.y() < 0 || pos.y() > tabSet_->height())
        return -1;
    const QRect area = ShownTabArea();
    if (pos.x() < area.left() || pos.x() > area.right())
        return -1;
    for (int i = 0; i < tabSet_->count(); ++i) {
        const QRect tab = tabSet_->tabRect(i);
        if (tab.isEmpty() || tab.right() < area.left() || tab.left() > area.right())
            continue;
        if (tab.left() <= pos.x() && pos.x() <= tab.left() + tab.width())
            return i;
    }
    return -1;
}

// The bar has no call to scroll to a tab, but its own scroll buttons
// scroll by whole tabs: the left one until the last tab that starts
// before the shown area starts at its edge, the right one until the first
// tab that reaches beyond it ends at its edge. Relaying out after a text
// change or a selection keeps the current tab shown by itself; only the
// user's scrolling can hide it.
void TTabStrip::ScrollToShow(int index) {
    for (int step = 0; step < tabSet_->count(); ++step) {
        const QRect area = ShownTabArea();
        const QRect tab = tabSet_->tabRect(index);
        QToolButton* button = nullptr;
        if (tab.left() < area.left())
            button = ScrollButton(false);
        else if (tab.right() > area.right() && tab.left() > area.left())
            button = ScrollButton(true);
        if (!button || !button->isEnabled())
            return;
        button->click();
    }
}

int TTabStrip::TabCount() const {
    return tabSet_->count();
}

QStringList TTabStrip::Entries() const {
    QStringList entries;
    for (int i = 0; i < tabSet_->count(); ++i)
        entries << Entry(i);
    return entries;
}

void TTabStrip::AppendTab(const QString& title) {
    AppendEntry(PadTabTitle(title));
}

void TTabStrip::RemoveTab(int index) {
    {
        const QScopedValueRollback changing(changingBar_, true);
        tabSet_->removeTab(index);
    }
    EndTabRename();
}

void TTabStrip::StartTabRename() {
    const int tab = CurrentTab();
    if (tab < 0)
        return;
    // Changes the title at once when the entry had more than its padding.
    renamer_->setText(TabOperations::TrimTabEntry(Entry(tab)));
    PlaceRenameBox();
    renamer_->show();
    renamer_->raise();
    renamer_->setFocus(Qt::OtherFocusReason);
    renamer_->selectAll();
}

// The box covers the inside of the tab: 2 pixels in from its left edge,
// clear of its outline and of the next tab on the right, 2 pixels below
// the top and above the rounded bottom.
void TTabStrip::PlaceRenameBox() {
    const int tab = CurrentTab();
    if (tab < 0)
        return;
    ScrollToShow(tab);
    const QRect rect = tabSet_->tabRect(tab);
    renamer_->setGeometry(tabSet_->x() + rect.left() + 2, tabSet_->y() + 2, rect.width() - 5,
                          rect.height() - 5);
}

// Every keystroke reaches the tab at once: there is nothing to apply or
// undo when the rename ends.
void TTabStrip::RenamerEditChange(const QString& text) {
    const int tab = CurrentTab();
    if (tab < 0)
        return;
    SetEntry(tab, PadTabTitle(text));
    emit titleEdited(tab, text);
    tabSet_->repaint();
    PlaceRenameBox();
}

void TTabStrip::EndTabRename() {
    if (!renamer_->isHidden())
        renamer_->hide();
}

bool TTabStrip::IsRenaming() const {
    return !renamer_->isHidden();
}

void TTabStrip::AttachScrollButtonHook() {
    if (scrollHookAttached_)
        return;
    for (bool right : {false, true}) {
        if (QToolButton* button = ScrollButton(right))
            button->installEventFilter(this);
    }
    scrollHookAttached_ = true;
}

void TTabStrip::ProjRolloverClick() {
    PopupBelow(tabsPopup_, rollover_);
}
