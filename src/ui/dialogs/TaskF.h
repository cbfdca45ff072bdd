#pragma once

#include "data/ToDoU.h"
#include "widgets/BaseF.h"

#include <QDateTime>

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
class TClock;
class TDataFiles;
class TRepeatRow;
class TShell;
class TTaskFinisher;

// The task editor: the one dialog in which a task's fields are entered and
// changed, in add mode (NewTask), edit mode (EditTask) and details mode
// (ViewTaskDetails: edit mode opened on the notes). It keeps no copy of a
// task: OK writes the controls into the task's element and saves the task
// file at once, Cancel changes nothing. Every opening sets all controls.
// The controls carry their design names as object names. "Now" for the
// add-mode defaults and the due text is the clock's.
//
// Below the designed controls: the "Repeat" row (TRepeatRow), which keeps
// a due date ticked while the task repeats, and in edit mode "Finished",
// which on OK finishes the task through the finisher every window shares.
class TTaskForm final : public TBaseForm {
    Q_OBJECT

public:
    TTaskForm(TDataFiles& files, const TClock& clock, TShell& shell, TTaskFinisher& finisher,
              QWidget* parent = nullptr);

    // Each shows the dialog modally and returns when it has closed. While
    // the dialog is showing, each returns at once and changes nothing.
    // On OK a new task goes to tab `tab`.
    void NewTask(int tab);
    void EditTask(const TXMLToDoType& task);
    void ViewTaskDetails(const TXMLToDoType& task);

    // Fills the category list with the task document's categories, in
    // order and with their icons; no entry is chosen afterwards.
    void RebuildCategoryList();

signals:
    // A new task has been stored and saved: the list shows it once rebuilt.
    void taskAdded();
    // The "..." button beside the categories: the master category list,
    // which refills this dialog's list when it commits.
    void categoriesRequested();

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
    void WriteTask(const TXMLToDoType& task);
    void WriteRepeat(const TXMLToDoType& task);
    void ApplyFinished(const TXMLToDoType& task);
    void ChooseCategory(const QString& name);
    void ChooseNotification(int position);

    void UpdateReminderControls();
    void UpdateDueText();
    QDateTime Now() const;

    void DueDateCBClick();
    void DueDateDTPChange();
    void RepeatChosen();
    void AttachmentEditChange();
    void SoundEllipsisClick();
    void BrowseBtnClick();
    void BrowseForFileTBXClick();
    void BrowseForFolderTBXClick();
    void OpenBtnClick();
    void EditCategoriesButtonClick();

    TDataFiles& files_;
    const TClock& clock_;
    TShell& shell_;
    TTaskFinisher& finisher_;

    QTabWidget* taskPageControl_ = nullptr;
    QWidget* taskPage_ = nullptr;
    QWidget* reminderPage_ = nullptr;
    QWidget* detailsPage_ = nullptr;

    QLabel* dueTimeLabel_ = nullptr;
    QLineEdit* subjectEdit_ = nullptr;
    QGroupBox* dueDateCB_ = nullptr; // the "Due Date" check box in the frame's caption
    QDateEdit* dueDateDTP_ = nullptr;
    QComboBox* priorityCB_ = nullptr;
    QComboBox* categoryCB_ = nullptr;
    QPushButton* editCategoriesButton_ = nullptr;
    TRepeatRow* repeatRow_ = nullptr;

    QCheckBox* useReminderCB_ = nullptr;
    QDateEdit* reminderDateDTP_ = nullptr;
    QTimeEdit* reminderTime_ = nullptr;
    QGroupBox* reminderGB_ = nullptr;
    QCheckBox* playSoundCB_ = nullptr;
    QLineEdit* soundFileEdit_ = nullptr;
    QPushButton* soundEllipsis_ = nullptr;
    QGroupBox* visualNotificationGB_ = nullptr;
    QButtonGroup* visualNotification_ = nullptr;

    QPlainTextEdit* notesMemo_ = nullptr;
    QLineEdit* attachmentEdit_ = nullptr;
    QPushButton* browseBtn_ = nullptr;
    QPushButton* openBtn_ = nullptr;
    QMenu* browsePopup_ = nullptr;
    QAction* browseForFileTBX_ = nullptr;
    QAction* browseForFolderTBX_ = nullptr;

    QCheckBox* finishedCB_ = nullptr; // edit mode only
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
