#pragma once

#include "data/ToDoU.h"
#include "ui/dialogs/MissedReminderList.h"
#include "widgets/BaseF.h"

#include <vector>

class QComboBox;
class QPushButton;
class QTreeView;
class TClock;
class TSoundPlayer;

// The reminders that came due together, many at once (after a start, a
// wake from sleep, a holiday), in one window instead of one reminder
// window after another: each task with when it came due, the newest
// first, and the reminder window's "Remind me again in" for the selected
// rows or, with Close, for all still listed.
//
// Shown modally from inside the reminder check, as the reminder window
// is; each check while it is open finds the listed tasks still due,
// plays one sound and brings the window forward.
class TMissedRemindersForm final : public TBaseForm {
    Q_OBJECT

public:
    TMissedRemindersForm(TSoundPlayer& sound, const TClock& clock, QWidget* parent = nullptr);

    // Lists the tasks and waits until the window closes. When the window
    // is open already, only brings it forward.
    void ShowMissed(const std::vector<TXMLToDoType>& tasks);
    // Plays the sound of the first task that has one: one sound for all.
    // While the list is open, the sound it opened with.
    void PlayReminderSound(const std::vector<TXMLToDoType>& tasks);
    // The task is about to leave the document: its row goes.
    void ForgetTask(const TXMLToDoType& task);

    TMissedReminderList& Rows() { return rows_; }
    QTreeView* MissedList() const { return missedList_; }
    QComboBox* RemindAgainCB() const { return remindAgainCB_; }
    QPushButton* ApplyBtn() const { return applyBtn_; }
    QPushButton* EditBtn() const { return editBtn_; }
    QPushButton* CloseBtn() const { return closeBtn_; }

signals:
    // "Edit Task": the editor opens over this window, which stays open.
    void editTaskRequested(const TXMLToDoType& task);

protected:
    void FormShow() override;
    void reject() override;

private:
    void CreateControls();
    void CreateButtons(int top, int width);
    std::vector<int> SelectedRows() const;
    void SelectionChanged();
    void ShowCount();
    void ApplyBtnClick();
    void EditBtnClick();
    void CloseBtnClick();
    double Now() const;

    TSoundPlayer& sound_;
    // The sound of the list on screen, found when it opened: the checks of
    // each second call again without looking through every listed task.
    QString listSound_;
    const TClock& clock_;
    TMissedReminderList rows_;

    QTreeView* missedList_ = nullptr;
    QComboBox* remindAgainCB_ = nullptr;
    QPushButton* applyBtn_ = nullptr;
    QPushButton* editBtn_ = nullptr;
    QPushButton* closeBtn_ = nullptr;
};
