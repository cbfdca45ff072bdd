/*
 * Shows one due task in a modal window and turns the user's answer into a change of its reminder.
 * ShowReminder fills the controls and blocks in exec until a button, Esc or WithdrawReminder ends
 * it; the nested event loop lets further calls arrive meanwhile. The button handlers act on task_,
 * which stays set after closing and is emptied by ForgetTask, so each of them tests it first.
 * Close applies the chosen delay, Finished passes the task to the finisher, and both end in
 * accept.
 */
#include "ui/dialogs/ReminderF.h"

#include "data/ValueForms.h"
#include "system/SoundPlayer.h"
#include "ui/common/Pictures.h"
#include "ui/common/TaskFinisher.h"
#include "util/Clock.h"
#include "util/TextLines.h"
#include "widgets/AccessibleNames.h"
#include "widgets/DaColors.h"
#include "widgets/PlainLabel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr QSize kFormSize(340, 330);
constexpr int kMargin = 10;
constexpr QSize kButtonSize(75, 25);

// The read-only boxes have the colour of a button, not of a field.
void MakeReadOnly(QWidget* box) {
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, SystemButtonFace());
    box->setPalette(palette);
}

} // namespace

TReminderForm::TReminderForm(TSoundPlayer& sound, const TClock& clock, TTaskFinisher& finisher,
                             QWidget* parent)
    : TBaseForm(parent), sound_(sound), clock_(clock), finisher_(finisher) {
    setObjectName(QStringLiteral("ReminderForm"));
    setWindowTitle(QStringLiteral("Reminder"));
    SetTitle(QStringLiteral("Reminder!"));
    SetSubTitle(QStringLiteral("Pay attention, to this!"));
    SetIcon(Pictures::ReminderBell());
    // Of this size only the width lasts: CreateControls works out the height from where the
    // buttons end.
    resize(kFormSize);
    QPalette palette = Body()->palette();
    palette.setColor(QPalette::Window, ToQColor(kCream));
    Body()->setPalette(palette);
    Body()->setAutoFillBackground(true);
    CreateControls();
}

// Lays out the rows from top to bottom, each measured from the bottom edge of the one above, so
// their order in the code matters. The inner width is 340 - 2 - 20 = 318.
void TReminderForm::CreateControls() {
    QWidget* body = Body();
    const int width = kFormSize.width() - 2 - 2 * kMargin;

    QLabel* subjectLabel = MakePlainLabel(QStringLiteral("&Subject:"), body, {kMargin, kMargin});
    subjectEdit_ = new QLineEdit(body);
    subjectEdit_->setObjectName(QStringLiteral("SubjectEdit"));
    subjectEdit_->setReadOnly(true);
    MakeReadOnly(subjectEdit_);
    subjectEdit_->setGeometry(kMargin, subjectLabel->geometry().bottom() + 4, width,
                              subjectEdit_->sizeHint().height());
    LabelField(subjectLabel, subjectEdit_, QStringLiteral("What the task is"));

    QLabel* notesLabel = MakePlainLabel(QStringLiteral("&Notes:"), body,
                                        {kMargin, subjectEdit_->geometry().bottom() + 8});
    notesMemo_ = new QPlainTextEdit(body);
    notesMemo_->setObjectName(QStringLiteral("NotesMemo"));
    notesMemo_->setReadOnly(true);
    notesMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont memoFont(QStringLiteral("MS Sans Serif"));
    memoFont.setPixelSize(13);
    notesMemo_->setFont(memoFont);
    MakeReadOnly(notesMemo_);
    notesMemo_->setGeometry(kMargin, notesLabel->geometry().bottom() + 4, width, 96);
    LabelField(notesLabel, notesMemo_, QStringLiteral("The task's notes"));

    const int choiceTop = notesMemo_->geometry().bottom() + 10;
    QLabel* againLabel = MakePlainLabel(QStringLiteral("&Remind me again in"), body);
    // The label needs its final size here, because the combo box is placed from its right edge
    // below.
    againLabel->adjustSize();
    remindAgainCB_ = new QComboBox(body);
    remindAgainCB_->setObjectName(QStringLiteral("RemindAgainCB"));
    // The entries go in table order: the combo box index later serves as the index into
    // kRemindAgainChoices.
    for (const RemindAgainChoice& choice : kRemindAgainChoices)
        remindAgainCB_->addItem(QString::fromLatin1(choice.text));
    remindAgainCB_->setMaxVisibleItems(int(std::size(kRemindAgainChoices)));
    const int comboHeight = remindAgainCB_->sizeHint().height();
    againLabel->move(kMargin, choiceTop + (comboHeight - againLabel->sizeHint().height()) / 2);
    remindAgainCB_->setGeometry(againLabel->geometry().right() + 8, choiceTop, 120, comboHeight);
    LabelField(againLabel, remindAgainCB_,
               QStringLiteral("When the reminder comes again after Close, or not at all"));

    auto* rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const int ruleTop = remindAgainCB_->geometry().bottom() + 10;
    rule->setGeometry(kMargin, ruleTop, width, 2);

    const int buttonTop = ruleTop + 10;
    editBtn_ = new QPushButton(QStringLiteral("Edit Task"), body);
    editBtn_->setObjectName(QStringLiteral("EditBtn"));
    editBtn_->setGeometry(QRect(QPoint(kMargin, buttonTop), kButtonSize));
    // Between the designed two: the task is done, no need to be reminded.
    finishedBtn_ = new QPushButton(QStringLiteral("&Finished"), body);
    finishedBtn_->setObjectName(QStringLiteral("FinishedBtn"));
    // Centred between the outer two: 10 + (318 - 75) / 2 = 131, with Edit Task at 10 and Close at
    // 253.
    finishedBtn_->setGeometry(
        QRect(QPoint(kMargin + (width - kButtonSize.width()) / 2, buttonTop), kButtonSize));
    finishedBtn_->setAccessibleDescription(
        QStringLiteral("Marks the task finished and closes the reminder; a repeating task "
                       "moves to its next occurrence, and its reminder with it"));
    connect(finishedBtn_, &QPushButton::clicked, this, &TReminderForm::FinishedBtnClick);
    closeBtn_ = new QPushButton(QStringLiteral("Close"), body);
    closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
    closeBtn_->setGeometry(
        QRect(QPoint(kMargin + width - kButtonSize.width(), buttonTop), kButtonSize));
    closeBtn_->setDefault(true);
    editBtn_->setAccessibleDescription(QStringLiteral("Opens the task in the task editor"));
    closeBtn_->setAccessibleDescription(
        QStringLiteral("Closes the reminder; it comes again as chosen above"));
    connect(editBtn_, &QPushButton::clicked, this, &TReminderForm::EditBtnClick);
    connect(closeBtn_, &QPushButton::clicked, this, &TReminderForm::CloseBtnClick);

    resize(kFormSize.width(), HeaderHeight + buttonTop + kButtonSize.height() + kMargin + 2);
    setTabOrder(subjectEdit_, notesMemo_);
    setTabOrder(notesMemo_, remindAgainCB_);
    setTabOrder(remindAgainCB_, editBtn_);
    setTabOrder(editBtn_, finishedBtn_);
    setTabOrder(finishedBtn_, closeBtn_);
}

void TReminderForm::ShowReminder(const TXMLToDoType& task) {
    // The event loop of exec lets the next check call in again; without this return the task on
    // show would be replaced under the user and a second exec begun.
    if (isVisible()) {
        BringForward();
        return;
    }
    task_ = task;
    subjectEdit_->setText(task.Subject());
    subjectEdit_->setCursorPosition(0);
    QStringList lines;
    TextToLines(task.Description(), lines);
    notesMemo_->setPlainText(lines.join(QLatin1Char('\n')));
    remindAgainCB_->setCurrentIndex(kFiveMinutes);
    // ForgetTask may have disabled both buttons for the previous task.
    editBtn_->setEnabled(true);
    finishedBtn_->setEnabled(true);
    emit reminderShown(task);
    exec();
    // exec returns whichever way the window closed, so a reminderClosed follows each
    // reminderShown.
    emit reminderClosed();
}

void TReminderForm::PlayReminderSound(const TXMLToDoType& task) {
    const QString path = SoundOf(task);
    if (!path.isEmpty())
        sound_.PlaySoundFile(path);
}

QString TReminderForm::SoundOf(const TXMLToDoType& task) {
    const TXMLReminderType reminder = task.Reminder();
    if (!reminder.UseSound())
        return {};
    // isFile is false for a missing path and for a directory, so both give an empty string.
    const QString path = reminder.Sound();
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void TReminderForm::RemindAgain(const TXMLToDoType& task, int choice, double now) {
    const TXMLReminderType reminder = task.Reminder();
    // `choice` must be a valid index, as it is not checked here. Times are in days, so minutes are
    // divided by 24 and 60: choice 7 is 360 minutes, and a `now` of 45000.5 gives 45000.75.
    const int minutes = kRemindAgainChoices[choice].minutes;
    if (minutes < 0)
        reminder.SetEnabled(false);
    else
        reminder.SetTime(now + minutes / 24.0 / 60.0);
}

void TReminderForm::ForgetTask(const TXMLToDoType& task) {
    // The form still holds its last task after closing, so this does not ask whether the window is
    // visible. A call for another task changes nothing.
    if (!task_ || task_ != task)
        return;
    task_ = {};
    editBtn_->setEnabled(false);
    finishedBtn_->setEnabled(false);
}

void TReminderForm::WithdrawReminder(const TXMLToDoType& task) {
    if (!isVisible() || !task_ || task_ != task)
        return;
    // Letting go first leaves the handlers without a task; accept then closes the window without
    // passing through CloseBtnClick, so no delay is applied.
    ForgetTask(task);
    accept();
}

void TReminderForm::FormShow() {
    closeBtn_->setFocus();
    TBaseForm::FormShow();
}

void TReminderForm::EditBtnClick() {
    if (task_)
        emit editTaskRequested(task_);
}

// A repeating task moves on, its reminder keeping its distance to the due
// day; a task finished for good needs no more reminding. Either way the
// "Remind me again" choice does not apply.
void TReminderForm::FinishedBtnClick() {
    // Finish returning true means the task moved on, and its reminder must stay on for the next
    // occurrence. Without a task the finisher is not called.
    if (task_ && !finisher_.Finish(task_))
        task_.Reminder().SetEnabled(false);
    accept();
}

void TReminderForm::CloseBtnClick() {
    // The delay counts from the moment of the answer, not from when the reminder came.
    if (task_)
        RemindAgain(task_, remindAgainCB_->currentIndex(),
                    ValueForms::DaysFromDateTime(clock_.Now()));
    accept();
}

// Esc and closing the window answer as Close does.
void TReminderForm::reject() {
    // CloseBtnClick ends in accept, not reject, so this does not call itself again.
    CloseBtnClick();
}
