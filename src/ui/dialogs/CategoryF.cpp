/*
 * Edits the master category list in a working copy that lives in the list widget itself: each row
 * holds a name and a picture number. EditCategories fills the rows from the task document and runs
 * the dialog; Add, Delete and Reset change only the rows. OK turns them back into a TCategoryList
 * and writes it to the document, after which the category filter is brought into line and
 * `committed` is sent.
 */
#include "ui/dialogs/CategoryF.h"

#include "data/DataFiles.h"
#include "ui/common/CategoryFilter.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Pictures.h"
#include "ui/dialogs/NewCategoryF.h"
#include "widgets/AccessibleNames.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Holds the picture number beside the icon, since the number cannot be read back from a QIcon.
constexpr int ImageRole = Qt::UserRole;
constexpr int ColumnWidth = 138;
constexpr int Margin = 10;
constexpr int ButtonGap = 6;
constexpr QSize ButtonSize(75, 25);
constexpr QSize FormSize(320, 341);

const QString ResetQuestion =
    QStringLiteral("The list will be reset to contain only the default categories.\n\r"
                   "Items assigned to categories that are deleted will keep their assignment.\n\r"
                   "Are you sure you want to do this?");

QPushButton* MakeButton(QWidget* parent, const QString& caption, QPoint position) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(QRect(position, ButtonSize));
    return button;
}

} // namespace

TCategoryForm::TCategoryForm(TDataFiles& files, TNewCategoryForm& newCategoryForm,
                             TCategoryFilter& filter, QWidget* parent)
    : TBaseForm(parent), files_(files), newCategoryForm_(newCategoryForm), filter_(filter) {
    setWindowTitle(QStringLiteral("Master Categories"));
    SetTitle(QStringLiteral("Master Categories"));
    SetSubTitle(QStringLiteral("Edit the available categories"));
    SetIcon(
        Pictures::CommandIcon(Pictures::CommandPicture::MasterCategoryList).pixmap(QSize(32, 32)));
    resize(FormSize);
    CreateControls();
}

void TCategoryForm::CreateControls() {
    QWidget* body = Body();
    const int innerWidth = FormSize.width() - 2;
    const int bodyHeight = FormSize.height() - HeaderHeight - 2;

    categoriesLV_ = new QTreeWidget(body);
    categoriesLV_->setColumnCount(1);
    categoriesLV_->setHeaderLabels({QStringLiteral("Category")});
    categoriesLV_->setHeaderHidden(true);
    NameControl(categoriesLV_, QStringLiteral("Categories"),
                QStringLiteral("The master category list; Delete removes the selected entries"));
    // The column is never narrower than 138 and fills the list, so that a
    // selected entry is marked across the whole row.
    categoriesLV_->header()->setMinimumSectionSize(ColumnWidth);
    categoriesLV_->header()->setStretchLastSection(true);
    categoriesLV_->setRootIsDecorated(false);
    categoriesLV_->setIndentation(0);
    categoriesLV_->setUniformRowHeights(true);
    categoriesLV_->setIconSize(QSize(16, 16));
    categoriesLV_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    categoriesLV_->setSelectionBehavior(QAbstractItemView::SelectRows);
    categoriesLV_->setAllColumnsShowFocus(true);
    categoriesLV_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selection stays visible while a button has the focus.
    QPalette palette = categoriesLV_->palette();
    // Copies the colours of the active state to the inactive one, for the marked row and its text
    // alike.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    categoriesLV_->setPalette(palette);
    const int buttonLeft = innerWidth - Margin - ButtonSize.width();
    // Leaves one margin between the list and the buttons: the buttons start at 318 - 10 - 75 =
    // 233, and the list is 233 - 20 = 213 wide from 10, so it ends at 223.
    categoriesLV_->setGeometry(Margin, Margin, buttonLeft - 2 * Margin, bodyHeight - 2 * Margin);
    // A click, or the keyboard, changed which entries are selected.
    connect(categoriesLV_, &QTreeWidget::itemSelectionChanged, this,
            &TCategoryForm::CategoriesLVClick);

    // One button and the gap below it, 31 in all: the upper three buttons stand at 10, 41 and 72,
    // and the lower two are counted up from the bottom edge.
    const int step = ButtonSize.height() + ButtonGap;
    addButton_ = MakeButton(body, QStringLiteral("&Add"), {buttonLeft, Margin});
    deleteButton_ = MakeButton(body, QStringLiteral("Delete"), {buttonLeft, Margin + step});
    resetButton_ = MakeButton(body, QStringLiteral("Reset"), {buttonLeft, Margin + 2 * step});
    const int bottom = bodyHeight - Margin - ButtonSize.height();
    okButton_ = MakeButton(body, QStringLiteral("OK"), {buttonLeft, bottom - step});
    cancelButton_ = MakeButton(body, QStringLiteral("Cancel"), {buttonLeft, bottom});
    okButton_->setDefault(true);
    addButton_->setAccessibleDescription(QStringLiteral("Adds a category to the list"));
    deleteButton_->setAccessibleDescription(
        QStringLiteral("Removes the selected categories from the list"));
    resetButton_->setAccessibleDescription(
        QStringLiteral("Puts the default categories in place of the list"));

    connect(addButton_, &QPushButton::clicked, this, &TCategoryForm::AddButtonClick);
    connect(deleteButton_, &QPushButton::clicked, this, &TCategoryForm::DeleteButtonClick);
    connect(resetButton_, &QPushButton::clicked, this, &TCategoryForm::ResetButtonClick);
    connect(okButton_, &QPushButton::clicked, this, &TCategoryForm::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &TCategoryForm::reject);
}

void TCategoryForm::EditCategories() {
    // A second call while the dialog is open would reload the list and lose the edits in progress.
    if (isVisible())
        return;
    LoadCategoryList();
    // Closed any other way than OK, the edits are dropped: the next opening
    // reloads the list from the document.
    if (exec() == QDialog::Accepted)
        CommitCategoryList();
}

// Reads the rows from top to bottom, so the order on screen is the order that gets stored. It
// works on the widget alone and can be called at any time, as Add does before anything is
// committed.
TCategoryList TCategoryForm::WorkingCopy() const {
    TCategoryList entries;
    entries.reserve(categoriesLV_->topLevelItemCount());
    for (int i = 0; i < categoriesLV_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = categoriesLV_->topLevelItem(i);
        entries.append({item->text(0), item->data(0, ImageRole).toInt()});
    }
    return entries;
}

void TCategoryForm::FormShow() {
    addButton_->setFocus();
    // The list has just been filled, so the button must be matched to a selection that may be
    // empty.
    UpdateDeleteButton();
    TBaseForm::FormShow();
}

void TCategoryForm::LoadCategoryList() {
    ShowEntries(ReadCategoryList(files_.Tasks().ToDoData().Categories()));
}

void TCategoryForm::ShowEntries(const TCategoryList& entries) {
    // Deletes the old rows, so pointers to items must not be kept across this call.
    categoriesLV_->clear();
    for (const TCategoryEntry& entry : entries)
        AppendEntry(entry);
}

void TCategoryForm::AppendEntry(const TCategoryEntry& entry) {
    // Creating the item with the list as its parent appends it at the end and makes the list its
    // owner.
    auto* item = new QTreeWidgetItem(categoriesLV_);
    item->setText(0, entry.Name);
    // A number without a picture gives a row without an icon. The number itself is still stored
    // below, so it survives the way back into the document unchanged.
    item->setIcon(0, Pictures::TaskIcon(entry.Image));
    item->setData(0, ImageRole, entry.Image);
}

// Writes the working copy into the task document; the menus and the list
// of the main window follow through `committed`.
void TCategoryForm::CommitCategoryList() {
    const TXMLToDoDataType data = files_.Tasks().ToDoData();
    // The new list goes into the data before the tasks and the filter are compared with it.
    StoreCategoryList(data.Categories(), WorkingCopy());
    const QString caption = filter_.CategoryCaption();
    const QString reconciled = ReconcileTaskCategories(data, caption);
    // The filter is set only if its caption has really changed, which spares it a needless update.
    if (reconciled != caption)
        filter_.SetCategoryCaption(reconciled);
    // Sent last, so that listeners find both the stored list and the adjusted filter in place.
    emit committed();
}

void TCategoryForm::UpdateDeleteButton() {
    deleteButton_->setEnabled(!categoriesLV_->selectedItems().isEmpty());
}

void TCategoryForm::CategoriesLVClick() {
    UpdateDeleteButton();
}

void TCategoryForm::AddButtonClick() {
    // Passes the rows as they are now, including entries added since the dialog opened, and not
    // the list in the document. An empty result means that nothing is to be added.
    if (const auto entry = newCategoryForm_.NewCategory(WorkingCopy())) {
        AppendEntry(*entry);
        // AppendEntry puts the new entry last, possibly below the visible part, so the list
        // scrolls to it.
        categoriesLV_->scrollToItem(
            categoriesLV_->topLevelItem(categoriesLV_->topLevelItemCount() - 1));
    }
}

// Every selected entry goes in one step, without a question.
void TCategoryForm::DeleteButtonClick() {
    // The index moves on only past a row that stays, because removing a row shifts the next one
    // into its place. With A and B selected out of A, B and C, the index stays at 0 for two
    // removals, then C is kept and the loop ends. takeTopLevelItem hands over ownership, hence the
    // delete.
    for (int i = 0; i < categoriesLV_->topLevelItemCount();) {
        if (categoriesLV_->topLevelItem(i)->isSelected())
            delete categoriesLV_->takeTopLevelItem(i);
        else
            ++i;
    }
    // Called directly, so that the button is right after the removal whether or not the list
    // reports a changed selection.
    UpdateDeleteButton();
}

// Only the working copy changes: OK commits the defaults, Cancel drops them.
void TCategoryForm::ResetButtonClick() {
    if (!Confirm(ResetQuestion))
        return;
    // The defaults come from the configuration, not from the task document that the list was
    // loaded from.
    ShowEntries(DefaultCategoryList(files_.Configuration().Data()));
    // The new rows are unselected, so this turns Delete off until an entry is picked.
    UpdateDeleteButton();
}
