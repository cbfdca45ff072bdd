#pragma once

#include "data/CategoryOperations.h"
#include "widgets/BaseF.h"

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

// Creates one entry of the master category list: a name that is new to the
// list being edited, and one of the 24 category icons of the task icon list.
class TNewCategoryForm final : public TBaseForm {
    Q_OBJECT

public:
    explicit TNewCategoryForm(QWidget* parent = nullptr);

    // Clears the name, selects the first icon and shows the dialog modally;
    // the name must not yet be in `workingCopy`, the list the entry is made
    // for. Gives the new entry when the dialog closes with OK; nothing when
    // it is cancelled, or when the dialog is showing already.
    std::optional<TCategoryEntry> NewCategory(const TCategoryList& workingCopy);

    // Whether the list the entry is made for holds exactly this name.
    bool CategoryNameExists(const QString& name) const;

    // The icon grid: the cell in `column`, `row` stands for the task icon
    // column + row * 12 + 3, so the grid offers the icons 3 to 26.
    static constexpr int IconColumns = 12;
    static constexpr int IconRows = 2;
    static int CellIcon(int column, int row);

    QLineEdit* CategoryNameEdit() const { return categoryNameEdit_; }
    QTableWidget* ImagesStringGrid() const { return imagesStringGrid_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

protected:
    void FormShow() override;

private:
    void CreateControls();
    void NameIconCells();
    void SelectFirstIcon();
    int SelectedIcon() const;
    void OkButtonClick();

    QLineEdit* categoryNameEdit_ = nullptr;
    QTableWidget* imagesStringGrid_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    TCategoryList workingCopy_;
    TCategoryEntry created_;
};
