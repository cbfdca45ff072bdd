#pragma once

#include "data/ToDoU.h"
#include "widgets/BaseF.h"

#include <QDateTime>
#include <functional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class TDataFiles;

// The task editor: the one dialog in which a task's fields are entered and
// changed, in add mode (NewTask), edit mode (EditTask) and details mode
// (ViewTaskDetails: edit mode opened on the notes). It keeps no copy of a
// task: OK writes the controls into the task's element and saves the task
// file at once, Cancel changes nothing. Every opening sets all controls.
// The controls carry their design names as object names.
class TTaskForm final : public TBaseForm {
    Q_OBJECT

public:
    explicit TTaskForm(TDataFiles& files, QWidget* parent = nullptr);

    // What the editor asks of the main window and of the category list.
    struct THooks {
        std::function<int()> currentTab;       // the main window's current tab number
        std::function<void()> refreshTaskList; // after a new task has been stored
        std::function<void()> editCategories;  // the master list; calls RebuildCategoryList on OK
    };
    void SetHooks(THooks hooks);

    // Each shows the dialog modally and returns when it has closed. While
    // the dialog is showing, each returns at once and changes nothing.
    void NewTask();
    void EditTask(const TXMLToDoType& task);
    void ViewTaskDetails(const TXMLToDoType& task);

    // Fills the category list with the task document's categories, in
    // order and with their icons; no entry is chosen afterwards.
    void RebuildCategoryList();

    // "Now" for the add-mode defaults and the due text.
    void SetClock(std::function<QDateTime()> now);

protected:
    void FormShow() override;

private:
    void BuildControls();
    QWidget* BuildTaskPage();
    QWidget* BuildReminderPage();
    QWidget* BuildDetailsPage();
    QLayout* BuildButtons();
    void ConnectHandlers();

    void OpenOnTask(const TXMLToDoType& task, QWidget* page, QWidget* focus);
    bool StillInDocument(const TXMLToDoType& task);
    void SetMode(const QString& caption, const QString& subTitle);
    void SetEarliestDates(QDate earliest);
    void SetAddModeDefaults();
    void LoadTask(const TXMLToDoType& task);
    void StoreTask(const TXMLToDoType& task);
    void ChooseCategory(const QString& name);
    void ChooseNotification(int position);

    void UpdateReminderControls();
    void UpdateDueText();
    QDateTime Now() const { return now_(); }

    void DueDateCBClick();
    void AttachmentEditChange();
    void SoundEllipsisClick();
    void BrowseBtnClick();
    void BrowseForFileTBXClick();
    void BrowseForFolderTBXClick();
    void OpenBtnClick();
    void EditCategoriesButtonClick();

    TDataFiles& files_;
    THooks hooks_;
    std::function<QDateTime()> now_ = [] {
        return QDateTime::currentDateTime();
    };

    QTabWidget* TaskPageControl = nullptr;
    QWidget* TaskPage = nullptr;
    QWidget* ReminderPage = nullptr;
    QWidget* DetailsPage = nullptr;

    QLabel* DueTimeLabel = nullptr;
    QLineEdit* SubjectEdit = nullptr;
    QGroupBox* DueDateCB = nullptr; // the "Due Date" check box in the frame's caption
    QDateEdit* DueDateDTP = nullptr;
    QComboBox* PriorityCB = nullptr;
    QComboBox* CategoryCB = nullptr;
    QPushButton* EditCategoriesButton = nullptr;

    QCheckBox* UseReminderCB = nullptr;
    QDateEdit* ReminderDateDTP = nullptr;
    QTimeEdit* ReminderTime = nullptr;
    QGroupBox* ReminderGB = nullptr;
    QCheckBox* PlaySoundCB = nullptr;
    QLineEdit* SoundFileEdit = nullptr;
    QPushButton* SoundEllipsis = nullptr;
    QGroupBox* VisualNotificationGB = nullptr;
    QButtonGroup* VisualNotification = nullptr;

    QPlainTextEdit* NotesMemo = nullptr;
    QLineEdit* AttachmentEdit = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QPushButton* OpenBtn = nullptr;
    QMenu* BrowsePopup = nullptr;
    QAction* BrowseForFileTBX = nullptr;
    QAction* BrowseForFolderTBX = nullptr;

    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
