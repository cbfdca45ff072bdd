#pragma once

#include "data/ToDoU.h"
#include "widgets/BaseF.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TClock;
class TTaskFinisher;
class TSoundPlayer;

// The reminder window: the subject and notes of a task whose reminder has
// come, and when to remind again. It is shown modally from inside the
// reminder check, which goes on running while it is open: each check
// finds the task still due, starts its sound again and brings the window
// forward, so the user is called about once a second until answering.
class TReminderForm final : public TBaseForm {
    Q_OBJECT

public:
    struct RemindAgainChoice {
        const char* text;
        int minutes; // -1: don't remind again
    };
    static constexpr RemindAgainChoice kRemindAgainChoices[] = {
        {"don't remind", -1}, {"5 minutes", 5}, {"10 minutes", 10},
        {"15 minutes", 15},   {"30 minutes", 30}, {"1 hour", 60},
        {"2 hours", 120},     {"6 hours", 360},   {"12 hours", 720}};
    static constexpr int kFiveMinutes = 1;

    TReminderForm(TSoundPlayer& sound, const TClock& clock, TTaskFinisher& finisher,
                  QWidget* parent = nullptr);

    // Shows the task and waits until the window closes. When the window is
    // open already (for this task or another), only brings it forward: a
    // second task waits for the next check after this one is answered.
    void ShowReminder(const TXMLToDoType& task);
    // Plays the task's sound, when it has one and the file exists.
    void PlayReminderSound(const TXMLToDoType& task);
    // The wave file the task's reminder plays; empty when it has none, or
    // the file is not there.
    static QString SoundOf(const TXMLToDoType& task);
    // Sets the task's reminder as the choice at `choice` of
    // kRemindAgainChoices says, counting from `now` (days): off, or due
    // again that many minutes from now.
    static void RemindAgain(const TXMLToDoType& task, int choice, double now);
    // The task is about to leave the document: the window lets go of it,
    // and its buttons no longer act on it.
    void ForgetTask(const TXMLToDoType& task);
    // Another device dealt with the task shown (answered, snoozed, moved or
    // switched off its reminder, finished or removed the task): the window
    // closes by itself, applying nothing of its own choice, and the next
    // due reminder follows.
    void WithdrawReminder(const TXMLToDoType& task);

    // The task shown; null when none is, or it was removed meanwhile.
    TXMLToDoType Task() const { return task_; }

    QLineEdit* SubjectEdit() const { return subjectEdit_; }
    QPlainTextEdit* NotesMemo() const { return notesMemo_; }
    QComboBox* RemindAgainCB() const { return remindAgainCB_; }
    QPushButton* EditBtn() const { return editBtn_; }
    QPushButton* FinishedBtn() const { return finishedBtn_; }
    QPushButton* CloseBtn() const { return closeBtn_; }

signals:
    // "Edit Task": the editor opens over this window, which stays open.
    void editTaskRequested(const TXMLToDoType& task);
    // The window opened for `task`, and closed again.
    void reminderShown(const TXMLToDoType& task);
    void reminderClosed();

protected:
    void FormShow() override;
    void reject() override;

private:
    void CreateControls();
    void EditBtnClick();
    void FinishedBtnClick();
    void CloseBtnClick();

    TSoundPlayer& sound_;
    const TClock& clock_;
    TTaskFinisher& finisher_;
    TXMLToDoType task_;

    QLineEdit* subjectEdit_ = nullptr;
    QPlainTextEdit* notesMemo_ = nullptr;
    QComboBox* remindAgainCB_ = nullptr;
    QPushButton* editBtn_ = nullptr;
    QPushButton* finishedBtn_ = nullptr;
    QPushButton* closeBtn_ = nullptr;
};
