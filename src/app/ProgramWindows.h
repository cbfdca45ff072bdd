#pragma once

#include "ui/dialogs/CategoryF.h"
#include "ui/dialogs/FindF.h"
#include "ui/dialogs/NewCategoryF.h"
#include "ui/dialogs/TaskF.h"
#include "ui/main/MainF.h"

class TClock;
class TDataFiles;
class TPlatformServices;

// The program's windows, created once in this order and kept until the
// end, and the one place where they meet: which command of the main window
// opens which dialog, and what each dialog reports back. The main window's
// creation steps run once every window is connected.
class TProgramWindows {
public:
    TProgramWindows(TDataFiles& files, const TClock& clock, TPlatformServices& services,
                    const QStringList& arguments);

    TMainForm& Main() { return main_; }
    TTaskForm& TaskForm() { return taskForm_; }
    TCategoryForm& CategoryForm() { return categoryForm_; }
    TFindForm& FindForm() { return findForm_; }

private:
    void ConnectTaskEditor();
    void ConnectCategories();
    void ConnectFind();

    TMainForm main_;
    // The master list keeps a reference to the new-category dialog, which
    // is created after it; it only opens that dialog later, on Add.
    TCategoryForm categoryForm_;
    TTaskForm taskForm_;
    TNewCategoryForm newCategoryForm_;
    TFindForm findForm_;
};
