#pragma once

#include "ui/dialogs/CategoryF.h"
#include "ui/dialogs/FindF.h"
#include "ui/dialogs/NewCategoryF.h"
#include "ui/dialogs/TaskF.h"
#include "ui/main/MainF.h"

// The program's windows, created once in this order and kept until the
// end, and the wiring between them: which command of the main window opens
// which dialog, and what a dialog asks of the main window.
class TProgramWindows {
public:
    TProgramWindows(TDataFiles& files, const QStringList& arguments);

    TMainForm& Main() { return main_; }
    TTaskForm& TaskForm() { return taskForm_; }
    TCategoryForm& CategoryForm() { return categoryForm_; }
    TFindForm& FindForm() { return findForm_; }

private:
    void WireTaskEditor();
    void WireCategories();
    void WireFind();
    void WireExportAndPrint(TDataFiles& files);

    TMainForm main_;
    // The master list keeps a reference to the new-category dialog, which
    // is created after it; it only opens that dialog later, on Add.
    TCategoryForm categoryForm_;
    TTaskForm taskForm_;
    TNewCategoryForm newCategoryForm_;
    TFindForm findForm_;
};
