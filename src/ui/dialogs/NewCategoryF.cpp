/*
 * Asks for a new category's name and icon in a modal dialog and hands back the finished entry.
 * NewCategory stores the list to check against, resets the controls and runs exec(); OkButtonClick
 * tests the name, fills created_ and accepts, and NewCategory then returns created_. Nothing here
 * adds the entry to the list. The icon choice lives in the grid's current cell, and CellIcon turns
 * a cell into an icon number for the painting, the cell names and the result alike.
 */
#include "ui/dialogs/NewCategoryF.h"

#include "ui/common/MessageBoxes.h"
#include "ui/common/Pictures.h"
#include "widgets/AccessibleNames.h"
#include "widgets/PlainLabel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

constexpr int CellSize = 20;
constexpr int Margin = 10;
constexpr QSize ButtonSize(75, 25);
constexpr QSize FormSize(266, 229);

// Draws each cell's icon over the background and selection the grid has
// painted, its top-left corner 2 pixels in from the cell's.
class TIconCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Comes first, since it paints the cell's background and would cover an icon drawn
        // earlier.
        QStyledItemDelegate::paint(painter, option, index);
        ImagesStringGridDrawCell(painter, index.column(), index.row(), option.rect);
    }

private:
    static void ImagesStringGridDrawCell(QPainter* painter, int column, int row, QRect cell) {
        // A 16-pixel icon after a 2-pixel offset ends at 18, inside the 20-pixel cell.
        const QRect iconRect(cell.topLeft() + QPoint(2, 2), QSize(16, 16));
        Pictures::TaskIcon(TNewCategoryForm::CellIcon(column, row)).paint(painter, iconRect);
    }
};

// The category list picture with a green plus on its lower right.
QPixmap NewCategoryPicture() {
    QPixmap picture =
        Pictures::CommandIcon(Pictures::CommandPicture::MasterCategoryList).pixmap(QSize(32, 32));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge spans 17 to 31 of the 32-pixel picture, which leaves room for its outline. Its
    // centre is at 24, so the arms of the plus reach from 20.4 to 27.6.
    const QRectF badge(17, 17, 14, 14);
    painter.setPen(QPen(QColor(30, 110, 52), 1.2));
    painter.setBrush(QColor(52, 168, 83));
    painter.drawEllipse(badge);
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre = badge.center();
    painter.drawLine(centre - QPointF(3.6, 0), centre + QPointF(3.6, 0));
    painter.drawLine(centre - QPointF(0, 3.6), centre + QPointF(0, 3.6));
    return picture;
}

} // namespace

TNewCategoryForm::TNewCategoryForm(QWidget* parent) : TBaseForm(parent) {
    setWindowTitle(QStringLiteral("New Category"));
    SetTitle(QStringLiteral("New Category"));
    SetSubTitle(QStringLiteral("Create a new category"));
    SetIcon(NewCategoryPicture());
    resize(FormSize);
    CreateControls();
}

void TNewCategoryForm::CreateControls() {
    QWidget* body = Body();
    // Twelve columns of 20 make 240, and the box frame set below adds 1 pixel on each side: 242
    // wide and, with two rows, 42 high.
    const int gridWidth = IconColumns * CellSize + 2;
    const int gridHeight = IconRows * CellSize + 2;

    QLabel* nameLabel = MakePlainLabel(QStringLiteral("Category &name:"), body, {Margin, Margin});
    categoryNameEdit_ = new QLineEdit(body);
    categoryNameEdit_->setGeometry(Margin, nameLabel->geometry().bottom() + 4, gridWidth,
                                   categoryNameEdit_->sizeHint().height());
    LabelField(nameLabel, categoryNameEdit_,
               QStringLiteral("The name of the new category; it must not be in the list yet"));

    QLabel* iconLabel = MakePlainLabel(QStringLiteral("Category &icon:"), body,
                                       {Margin, categoryNameEdit_->geometry().bottom() + 10});
    imagesStringGrid_ = new QTableWidget(IconRows, IconColumns, body);
    LabelField(iconLabel, imagesStringGrid_,
               QStringLiteral("The picture the category shows; the arrow keys choose one"));
    NameIconCells();
    imagesStringGrid_->setGeometry(Margin, iconLabel->geometry().bottom() + 4, gridWidth,
                                   gridHeight);
    for (QHeaderView* header :
         {imagesStringGrid_->horizontalHeader(), imagesStringGrid_->verticalHeader()}) {
        header->hide();
        // Lowered before the cell size is set, so that a style's larger minimum cannot get in the
        // way of 20-pixel cells.
        header->setMinimumSectionSize(1);
        header->setDefaultSectionSize(CellSize);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    imagesStringGrid_->setFrameShape(QFrame::Box);
    imagesStringGrid_->setLineWidth(1);
    // The grid is sized to hold its 24 cells exactly, so there is nothing to scroll to, and a bar
    // would hide cells.
    imagesStringGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    imagesStringGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    imagesStringGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    imagesStringGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    imagesStringGrid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab then leaves the grid for the OK button instead of stepping through the cells one by one.
    imagesStringGrid_->setTabKeyNavigation(false);
    // A view does not take ownership of its delegate; the grid is made its parent so that it is
    // deleted with the grid.
    imagesStringGrid_->setItemDelegate(new TIconCellDelegate(imagesStringGrid_));
    // The chosen icon stays marked while the name is being typed.
    QPalette palette = imagesStringGrid_->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    imagesStringGrid_->setPalette(palette);
    // A Ctrl+click on the chosen cell would leave none marked; the current
    // cell is the choice, so it is marked again.
    connect(imagesStringGrid_, &QTableWidget::itemSelectionChanged, this, [this] {
        // Selecting raises this signal again, but by then the selection is no longer empty, so the
        // nested call stops here.
        if (imagesStringGrid_->selectionModel()->selectedIndexes().isEmpty())
            imagesStringGrid_->selectionModel()->select(imagesStringGrid_->currentIndex(),
                                                        QItemSelectionModel::Select);
    });

    const int buttonTop = imagesStringGrid_->geometry().bottom() + 13;
    const int innerWidth = FormSize.width() - 2;
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), body);
    // Placed from the right edge: 264 - 10 - 75 puts Cancel at 179, and 179 - 6 - 75 puts OK at
    // 98.
    cancelButton_->setGeometry(
        QRect(QPoint(innerWidth - Margin - ButtonSize.width(), buttonTop), ButtonSize));
    okButton_ = new QPushButton(QStringLiteral("OK"), body);
    okButton_->setGeometry(
        QRect(QPoint(cancelButton_->x() - 6 - ButtonSize.width(), buttonTop), ButtonSize));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &TNewCategoryForm::OkButtonClick);
    connect(cancelButton_, &QPushButton::clicked, this, &TNewCategoryForm::reject);

    setTabOrder(categoryNameEdit_, imagesStringGrid_);
    setTabOrder(imagesStringGrid_, okButton_);
    setTabOrder(okButton_, cancelButton_);
}

// The cells hold no text of their own, only the pictures the delegate
// paints: screen readers and tool tips get what each picture shows.
void TNewCategoryForm::NameIconCells() {
    for (int row = 0; row < IconRows; ++row)
        for (int column = 0; column < IconColumns; ++column) {
            auto* cell = new QTableWidgetItem;
            const QString name = Pictures::TaskIconName(CellIcon(column, row));
            cell->setData(Qt::AccessibleTextRole, name);
            cell->setToolTip(name);
            // The table takes ownership of the cell.
            imagesStringGrid_->setItem(row, column, cell);
        }
}

std::optional<TCategoryEntry> TNewCategoryForm::NewCategory(const TCategoryList& workingCopy) {
    // A call while the dialog is open must leave workingCopy_ and the typed name alone, or the
    // running dialog would check against another list.
    if (isVisible())
        return std::nullopt;
    workingCopy_ = workingCopy;
    categoryNameEdit_->clear();
    SelectFirstIcon();
    // After a cancel, created_ may still hold the entry of an earlier call, so it is read only
    // when the dialog was accepted.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return created_;
}

bool TNewCategoryForm::CategoryNameExists(const QString& name) const {
    // The leading :: reaches the free function, which this member of the same name hides.
    return ::CategoryNameExists(workingCopy_, name);
}

int TNewCategoryForm::CellIcon(int column, int row) {
    // Numbers run along a row, then on to the next: column 5 of row 1 gives 5 + 1 * 12 + 3 = 20.
    return column + row * IconColumns + Pictures::FirstCategoryIcon;
}

void TNewCategoryForm::FormShow() {
    categoryNameEdit_->setFocus();
    TBaseForm::FormShow();
    // Puts the choice back on the first cell whatever was current before; the name is cleared in
    // NewCategory, not here.
    SelectFirstIcon();
}

void TNewCategoryForm::SelectFirstIcon() {
    // SelectedIcon reads the current cell, while the user sees the selected one marked;
    // ClearAndSelect moves both together.
    imagesStringGrid_->setCurrentCell(0, 0, QItemSelectionModel::ClearAndSelect);
}

int TNewCategoryForm::SelectedIcon() const {
    const QModelIndex cell = imagesStringGrid_->currentIndex();
    // Without a current cell the first icon, number 3, is the answer.
    return cell.isValid() ? CellIcon(cell.column(), cell.row()) : CellIcon(0, 0);
}

// The dialog stays open on an error, with the name and the icon as they
// were, so the user can correct the name.
void TNewCategoryForm::OkButtonClick() {
    const QString name = categoryNameEdit_->text();
    if (name.isEmpty()) {
        ShowError(QStringLiteral("Category name can not be empty!"));
        return;
    }
    if (CategoryNameExists(name)) {
        ShowError(QStringLiteral("Category with this name already exists!"));
        return;
    }
    // Filled only after both tests pass, and before accept(), which ends exec() and lets
    // NewCategory read it.
    created_ = {name, SelectedIcon()};
    accept();
}
