/*
 * Runs a text search over the document's tasks and takes the user to a match. Button1Click drives
 * it: the dialog grows, the phrase joins the history, RunSearch fills the results model, and a "No
 * Tasks Found" panel covers the list when nothing matched. The view turns pointer and key input
 * into signals and marks the row under the pointer through the model. Selecting or opening a row
 * comes back to the form, which checks that the task is still in the document before it acts.
 * rebuilding_ is raised while rows are replaced, so selection changes made then do not move the
 * main window.
 */
#include "ui/dialogs/FindF.h"

#include "data/DataFiles.h"
#include "data/TaskOperations.h"
#include "ui/common/GuardedCommand.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Pictures.h"
#include "ui/common/TaskNavigator.h"
#include "widgets/AccessibleNames.h"
#include "widgets/DaColors.h"
#include "widgets/DaGradientU.h"
#include "widgets/DaPanelU.h"
#include "widgets/PlainLabel.h"
#include "widgets/WindowUtils.h"

#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeView>

namespace {

constexpr int FormWidth = 403;
constexpr int Margin = 10;
constexpr QSize ButtonSize(75, 25);
// The list is 401 - 2 * 10 = 381 pixels wide, so Category gets what is left of 381 - 220 = 161
// after the frame and any scroll bar.
constexpr int SubjectColumnWidth = 220;

// The body below the header and inside the outline.
constexpr int BodyWidth = FormWidth - 2;
constexpr int BodyTop = 1 + TBaseForm::HeaderHeight;
// Both heights leave out the header and one outline pixel at the top and at the bottom. Whatever
// HeaderHeight is, they differ by 350 - 140 = 210, which becomes the height of the results area.
constexpr int CollapsedBodyHeight = TFindForm::CollapsedHeight - BodyTop - 1;
constexpr int ExpandedBodyHeight = TFindForm::ExpandedHeight - BodyTop - 1;

} // namespace

// One row per found task, in the order found. The texts are taken when the
// search runs, so a row keeps showing what was found even if the task
// changes or goes away afterwards.
class TFindResultsModel final : public QAbstractTableModel {
public:
    struct TResult {
        TXMLToDoType task;
        QString subject;
        QString category;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces all rows in one reset. The hot row goes with them, since its number would otherwise
    // mark an unrelated row of the new results.
    void SetResults(std::vector<TResult> results) {
        beginResetModel();
        results_ = std::move(results);
        hotRow_ = -1;
        endResetModel();
    }
    // Bounds-checked: a row outside the results throws std::out_of_range instead of reading past
    // the end.
    const TResult& Result(int row) const { return results_.at(size_t(row)); }
    bool IsEmpty() const { return results_.empty(); }

    // The row under the pointer, shown underlined; -1 for none.
    int HotRow() const { return hotRow_; }
    // Moves the underline. Only the row left and the row entered are repainted, and a pointer
    // moving within one row costs nothing.
    void SetHotRow(int row) {
        if (row == hotRow_)
            return;
        const int previous = hotRow_;
        hotRow_ = row;
        RowChanged(previous);
        RowChanged(row);
    }
    // Sends no change signal; the view's constructor calls it before any row can be hot.
    void SetHotFont(const QFont& font) { hotFont_ = font; }

    // A flat table: a valid parent is a cell, and cells have no rows of their own.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(results_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Rejects foreign indexes and rows or columns out of range, which the unchecked access to
        // results_ below relies on.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const TResult& result = results_[size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? result.subject : result.category;
        case Qt::AccessibleTextRole:
            return SpokenText(result, index.column());
        case Qt::FontRole:
            // An empty value leaves the row in the view's own font.
            return index.row() == hotRow_ ? QVariant(hotFont_) : QVariant();
        default:
            return {};
        }
    }

    // An empty cell is read as the task list reads it, not as silence.
    static QString SpokenText(const TResult& result, int column) {
        if (column == 0)
            return result.subject.isEmpty() ? QStringLiteral("No subject") : result.subject;
        return result.category.isEmpty() ? QStringLiteral("No category") : result.category;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
            return {};
        return section == 0 ? QStringLiteral("Subject") : QStringLiteral("Category");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

private:
    // Tolerates -1 and rows that are gone, so SetHotRow can pass the previous row without a check
    // of its own.
    void RowChanged(int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, 1), {Qt::FontRole});
    }

    std::vector<TResult> results_;
    int hotRow_ = -1;
    QFont hotFont_;
};

// The results list: whole rows, read-only, one row selected at a time. The
// row under the pointer is underlined and shows the hand cursor, like a
// link; only a click or the keyboard selects.
class TFindResultsView final : public QTreeView {
    Q_OBJECT

public:
    // The view does not own the model: setModel takes no ownership, and the form is the model's
    // parent. The model is also kept by its own type, because the hot row and its font are not
    // part of the standard model interface.
    TFindResultsView(TFindResultsModel* model, QWidget* parent) : QTreeView(parent), model_(model) {
        setModel(model);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        // Row height is measured once and used for all rows, which holds because every row is a
        // single line in the same font size.
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        setEditTriggers(NoEditTriggers);
        setTextElideMode(Qt::ElideRight);
        header()->setSectionsMovable(false);
        header()->setStretchLastSection(true);
        // Works only after setModel above: until then the header has no sections to resize.
        header()->resizeSection(0, SubjectColumnWidth);
        setMouseTracking(true);
        // Mouse moves reach the view through its viewport, so without tracking there the hot row
        // would change only while a button is held.
        viewport()->setMouseTracking(true);
        QFont hotFont = font();
        hotFont.setUnderline(true);
        model->SetHotFont(hotFont);
        // Scrolling with the wheel moves other rows under a resting pointer.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // Scrolling by keyboard while the pointer rests elsewhere must not mark a row. No
            // mouse event comes with a scroll, so the position is taken from the cursor.
            if (viewport()->underMouse())
                UpdateHotRow(viewport()->mapFromGlobal(QCursor::pos()));
        });
        // The model has already dropped its hot row by now; what this call still does is take the
        // hand cursor away.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { SetHotRow(-1); });
    }

signals:
    // A double click with the left button anywhere in the list.
    void doubleClickedAnywhere();
    // Enter in the list: the keyboard's double click. Elsewhere in the
    // dialog Enter searches.
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // With a row selected the key is consumed, so it does not reach the dialog's default
        // button and start another search. Without a selection it takes the normal path.
        if (enter && selectionModel()->hasSelection()) {
            emit enterPressed();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        QTreeView::mouseMoveEvent(event);
        UpdateHotRow(event->position().toPoint());
    }

    bool viewportEvent(QEvent* event) override {
        // No mouse move follows once the pointer has left, so the last row would stay underlined
        // without this.
        if (event->type() == QEvent::Leave)
            SetHotRow(-1);
        return QTreeView::viewportEvent(event);
    }

    // Anywhere in the list, as the dialog acts on the selected row.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTreeView::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton)
            emit doubleClickedAnywhere();
    }

private:
    // Below the last row indexAt gives an invalid index, whose row is -1, and that clears the hot
    // row.
    void UpdateHotRow(QPoint viewportPos) { SetHotRow(indexAt(viewportPos).row()); }

    // Keeps the underline and the hand cursor in step; pointer changes go through here rather than
    // straight to the model.
    void SetHotRow(int row) {
        model_->SetHotRow(row);
        if (row >= 0)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    }

    TFindResultsModel* model_;
};

// SetExpanded uses the results area, so it has to come after CreateControls.
TFindForm::TFindForm(TDataFiles& files, TTaskNavigator& navigator, QWidget* parent)
    : TBaseForm(parent), files_(files), navigator_(navigator) {
    setWindowTitle(QStringLiteral("Find"));
    SetTitle(QStringLiteral("Find"));
    SetSubTitle(QStringLiteral("Just type in the phrase to search for"));
    SetIcon(Pictures::ToolbarIcon(Pictures::ToolbarPicture::Find).pixmap(QSize(32, 32)));
    CreateControls();
    SetExpanded(false);
}

TFindForm::~TFindForm() = default;

// Lays out the search row from right to left: Cancel at 401 - 10 - 75 = 316, Find at 316 - 6 - 75
// = 235, and the box takes the remaining 235 - 8 - 10 = 217 pixels.
void TFindForm::CreateControls() {
    QWidget* body = Body();
    QLabel* findLabel = MakePlainLabel(QStringLiteral("&Text to find:"), body, {Margin, 12});

    button2_ = new QPushButton(QStringLiteral("Cancel"), body);
    button1_ = new QPushButton(QStringLiteral("&Find"), body);
    lastSearchesCombo_ = new QComboBox(body);
    // The text is searched for exactly as typed: no completion from the
    // history, and Enter runs the search instead of adding an entry.
    lastSearchesCombo_->setEditable(true);
    // Needs the line edit that setEditable creates, along with its default completer, so it must
    // follow that call.
    lastSearchesCombo_->setCompleter(nullptr);
    lastSearchesCombo_->setInsertPolicy(QComboBox::NoInsert);
    LabelField(findLabel, lastSearchesCombo_,
               QStringLiteral("The text searched for in the subjects and notes of all tasks; "
                              "the list holds the texts searched for before"));

    const int rowTop = findLabel->geometry().bottom() + 5;
    const int comboHeight = lastSearchesCombo_->sizeHint().height();
    // Centres the buttons on the box. A box 31 pixels high puts them (31 - 25) / 2 = 3 pixels
    // below its top; one 21 high puts them 2 above it.
    const int buttonTop = rowTop + (comboHeight - ButtonSize.height()) / 2;
    button2_->setGeometry(
        QRect(QPoint(BodyWidth - Margin - ButtonSize.width(), buttonTop), ButtonSize));
    button1_->setGeometry(
        QRect(QPoint(button2_->x() - 6 - ButtonSize.width(), buttonTop), ButtonSize));
    lastSearchesCombo_->setGeometry(Margin, rowTop, button1_->x() - 8 - Margin, comboHeight);

    button1_->setDefault(true);
    connect(button1_, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button1Click(); }); });
    connect(button2_, &QPushButton::clicked, this, &TFindForm::reject);

    // Must run before the tab order is set, which ends at the results list. The order is spelled
    // out because the buttons are created before the box.
    CreateResultsArea();
    setTabOrder(lastSearchesCombo_, button1_);
    setTabOrder(button1_, button2_);
    setTabOrder(button2_, resultsLV_);
}

// Everything below the search row; outside the collapsed dialog.
void TFindForm::CreateResultsArea() {
    resultsArea_ = new QWidget(Body());
    // Starts exactly where the collapsed body ends, so growing the dialog uncovers it without
    // moving anything.
    resultsArea_->setGeometry(0, CollapsedBodyHeight, BodyWidth,
                              ExpandedBodyHeight - CollapsedBodyHeight);
    const int innerWidth = BodyWidth - 2 * Margin;

    auto* rule = new QFrame(resultsArea_);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(Margin, 2, innerWidth, 2);
    QLabel* resultsLabel =
        MakePlainLabel(QStringLiteral("&Search results:"), resultsArea_, {Margin, 10});

    const int listTop = resultsLabel->geometry().bottom() + 5;
    const QRect listRect(Margin, listTop, innerWidth, resultsArea_->height() - listTop - Margin);
    resultsModel_ = new TFindResultsModel(this);
    resultsLV_ = new TFindResultsView(resultsModel_, resultsArea_);
    resultsLV_->setGeometry(listRect);
    LabelField(resultsLabel, resultsLV_,
               QStringLiteral("The tasks found: choosing one shows it in the task list, a double "
                              "click or Enter opens it"));
    // Both ways of opening a result share one handler, which works from the selection and not from
    // the place clicked.
    for (const auto opening :
         {&TFindResultsView::doubleClickedAnywhere, &TFindResultsView::enterPressed})
        connect(resultsLV_, opening, this, [this] { RunGuarded([this] { ResultsLVDblClick(); }); });
    // The selection model exists because the view's constructor has set the model. Rows are
    // selected whole, so a range is walked by row and not by cell: going from row 2 to row 5 calls
    // ResultsLVSelectItem(2), then ResultsLVSelectItem(5).
    connect(resultsLV_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                // The row left first, then the row chosen, so the main window
                // ends on the one chosen.
                for (const QItemSelection* change : {&deselected, &selected})
                    for (const QItemSelectionRange& range : *change)
                        for (int row = range.top(); row <= range.bottom(); ++row)
                            RunGuarded([&] { ResultsLVSelectItem(row); });
            });

    // Has the list's rectangle and is created after it, so it lies on top and hides the list
    // whenever it is shown.
    daNoTaskPanel_ = new TDaPanel(resultsArea_);
    daNoTaskPanel_->setGeometry(listRect);
    daNoTaskPanel_->SetShowBorder(true);
    daNoTaskPanel_->SetBorderColor(palette().color(QPalette::Mid));
    noTaskGradient_ = new TDaGradient(daNoTaskPanel_);
    // One pixel in on each side, so the gradient does not paint over the panel's border.
    noTaskGradient_->setGeometry(daNoTaskPanel_->rect().adjusted(1, 1, -1, -1));
    noTaskGradient_->SetColorStart(SystemWindowColor());
    noTaskGradient_->SetColorEnd(ToQColor(kCream));
    noTaskGradient_->SetIsHorizontal(false);
    auto* noTaskLabel = new QLabel(QStringLiteral("No Tasks Found"), daNoTaskPanel_);
    QFont font = noTaskLabel->font();
    font.setBold(true);
    font.setPixelSize(15);
    noTaskLabel->setFont(font);
    noTaskLabel->setAlignment(Qt::AlignCenter);
    noTaskLabel->setGeometry(noTaskGradient_->geometry());
    daNoTaskPanel_->hide();
}

QTreeView* TFindForm::ResultsLV() const {
    return resultsLV_;
}

void TFindForm::ShowFind() {
    if (isVisible())
        return;
    // Resets the dialog before exec, which returns only when it closes; the user never sees the
    // previous results.
    SetExpanded(false);
    ClearResults();
    exec();
}

void TFindForm::FormShow() {
    TBaseForm::FormShow();
    lastSearchesCombo_->setFocus();
    // The last phrase is still in the box; selecting it lets typing replace it.
    lastSearchesCombo_->lineEdit()->selectAll();
}

// The results area lies below the collapsed dialog's edge; it is hidden
// too, so the keyboard cannot reach it there.
void TFindForm::SetExpanded(bool expanded) {
    resize(FormWidth, expanded ? ExpandedHeight : CollapsedHeight);
    resultsArea_->setVisible(expanded);
}

void TFindForm::ClearResults() {
    // The flag goes back to its former value on leaving the scope, also when an exception passes
    // through.
    const QScopedValueRollback rebuilding(rebuilding_, true);
    resultsModel_->SetResults({});
}

void TFindForm::Button1Click() {
    const QString phrase = lastSearchesCombo_->currentText();
    // An empty phrase changes neither the size nor the results of the last search. Spaces alone
    // are not empty and are searched for.
    if (phrase.isEmpty()) {
        ShowError(kEmptySearchText);
        return;
    }
    SetExpanded(true);
    // Comes after the growth: 210 more pixels at the bottom can carry the dialog past the edge of
    // the screen.
    KeepFormInWorkArea(this);
    // The drop-down takes the phrase only when the history reports that it added it, which keeps
    // the two alike.
    if (history_.Add(phrase))
        lastSearchesCombo_->addItem(phrase);
    // Adding the first entry makes it current, which puts it in the box;
    // the box shows what was typed.
    lastSearchesCombo_->setEditText(phrase);
    RunSearch(phrase);
    // Set after each search, because a panel shown for an earlier one has to go once there are
    // matches.
    daNoTaskPanel_->setVisible(resultsModel_->IsEmpty());
}

void TFindForm::RunSearch(const QString& phrase) {
    // Clearing first means that a search that fails leaves an empty list, not matches of another
    // phrase.
    ClearResults();
    std::vector<TFindResultsModel::TResult> results;
    // The leading :: picks the free function; the plain name would mean this method.
    for (const TXMLToDoType& task : ::RunSearch(files_.Tasks().ToDoData().TaskData(), phrase))
        results.push_back({task, task.Subject(), task.Category()});
    // ClearResults lowered the flag again on return, so the second replacement raises it itself.
    const QScopedValueRollback rebuilding(rebuilding_, true);
    resultsModel_->SetResults(std::move(results));
}

TXMLToDoType TFindForm::ResultTask(int row) const {
    return resultsModel_->Result(row).task;
}

// Asks the document at the time of the call, so the answer can differ from one call to the next
// for the same row.
TXMLToDoType TFindForm::LiveTask(int row) const {
    const TXMLToDoType task = ResultTask(row);
    return ContainsTask(files_.Tasks().ToDoData().TaskData(), task) ? task : TXMLToDoType();
}

// Runs for the row losing the selection as well as for the one gaining it. The range check covers
// a row number that no longer fits the current results.
void TFindForm::ResultsLVSelectItem(int row) {
    if (rebuilding_ || row < 0 || row >= resultsModel_->rowCount())
        return;
    GoToTask(ResultTask(row));
}

void TFindForm::ResultsLVDblClick() {
    const QModelIndexList selected = resultsLV_->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // At most one row is selected, so the first is the one. A deleted task comes back null and no
    // signal is sent; the dialog is not closed here.
    const TXMLToDoType task = LiveTask(selected.first().row());
    if (task)
        emit editTaskRequested(task);
}

void TFindForm::GoToTask(const TXMLToDoType& task) {
    // Comes before the task's tab is read, so a null or deleted task is not asked for anything.
    if (!task || !ContainsTask(files_.Tasks().ToDoData().TaskData(), task))
        return;
    const int tab = task.Tab();
    // With three tabs only 0 to 2 pass; -1 or 3 leaves the main window as it is.
    if (tab < 0 || tab >= navigator_.TabCount())
        return;
    // The tab goes first, because the row is looked for in the list that the tab shows.
    navigator_.SelectTab(tab);
    navigator_.SelectTaskRow(task);
}

#include "FindF.moc"
