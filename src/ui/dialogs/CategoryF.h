#pragma once

#include "data/CategoryOperations.h"
#include "widgets/BaseF.h"

class QPushButton;
class QTreeWidget;
class TCategoryFilter;
class TDataFiles;
class TNewCategoryForm;

// Edits the master category list. While the dialog is open the categories
// being edited are the entries of its list (the working copy); the task
// document changes only when the dialog closes with OK.
class TCategoryForm final : public TBaseForm {
    Q_OBJECT

public:
    // `filter` is the main list's category filter, which a commit
    // reconciles with the new list.
    TCategoryForm(TDataFiles& files, TNewCategoryForm& newCategoryForm, TCategoryFilter& filter,
                  QWidget* parent = nullptr);

    // The single entry point: loads the stored list and shows the dialog
    // modally (nothing while it is showing already). On OK the list is
    // stored, the tasks and the category filter are reconciled with it and
    // `committed` is reported. No file is written here.
    void EditCategories();

    // The working copy: the list's entries, in order.
    TCategoryList WorkingCopy() const;

    QTreeWidget* CategoriesLV() const { return categoriesLV_; }
    QPushButton* AddButton() const { return addButton_; }
    QPushButton* DeleteButton() const { return deleteButton_; }
    QPushButton* ResetButton() const { return resetButton_; }
    QPushButton* OkButton() const { return okButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }

signals:
    // The task document holds the new list: the category menus and the
    // task list follow.
    void committed();

protected:
    void FormShow() override;

private:
    void CreateControls();
    void LoadCategoryList();
    void ShowEntries(const TCategoryList& entries);
    void AppendEntry(const TCategoryEntry& entry);
    void CommitCategoryList();
    void UpdateDeleteButton();

    void CategoriesLVClick();
    void AddButtonClick();
    void DeleteButtonClick();
    void ResetButtonClick();

    TDataFiles& files_;
    TNewCategoryForm& newCategoryForm_;
    TCategoryFilter& filter_;

    QTreeWidget* categoriesLV_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
