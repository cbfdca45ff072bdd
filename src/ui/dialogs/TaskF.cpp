#include "ui/dialogs/TaskF.h"

#include "data/DataFiles.h"
#include "data/DueText.h"
#include "data/TaskOperations.h"
#include "data/TaskRepeat.h"
#include "data/ValueForms.h"
#include "system/Shell.h"
#include "ui/common/FileChoosers.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Pictures.h"
#include "ui/common/TaskFinisher.h"
#include "ui/dialogs/IconListDelegate.h"
#include "ui/dialogs/RepeatRow.h"
#include "util/Clock.h"
#include "util/TextLines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

// The design's 430 x 372, grown by the "Repeat" row below its controls.
const QSize FormSize(430, 440);

const QString AttachmentFilter =
    QStringLiteral("Text Documents|*.txt; *.doc; *.rtf; *.pdf|Pictures|*.bmp; *.gif; *.jpg; *.png|"
                   "Sounds|*.wav; *.mp3; *.wmv; *.ogg|Programs|*.exe|All Files|*.*");
const QString SoundFilter = QStringLiteral("Wave files (*.wav)|*.wav|All files (*.*)|*.*");

const QString TaskGoneText =
    QStringLiteral("This task no longer exists: it was deleted in the meantime.");
const QString TaskGoneWhileEditingText =
    QStringLiteral("This task was deleted while it was open in the editor, so your changes "
                   "could not be stored.");

// Edit and details mode let every date be picked again, so that a task
// with a date in the past can be shown and kept as it is.
QDate EarliestSelectableDate() {
    return {100, 1, 1};
}

// The notes as the memo shows them: one line per line of the stored text,
// whose lines end in CR LF or in LF alone.
QString MemoText(const QString& description) {
    QStringList lines;
    TextToLines(description, lines);
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines.join(QLatin1Char('\n'));
}

QString StoredNotes(const QString& memoText) {
    return QString(memoText).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

TTaskForm::TTaskForm(TDataFiles& files, const TClock& clock, TShell& shell, TTaskFinisher& finisher,
                     QWidget* parent)
    : TBaseForm(parent), files_(files), clock_(clock), shell_(shell), finisher_(finisher) {
    setObjectName(QStringLiteral("TaskForm"));
    resize(FormSize);
    SetIcon(Pictures::ToolbarIcon(Pictures::ToolbarPicture::EditTask).pixmap(32, 32));
    BuildControls();
    ConnectHandlers();
}

QDateTime TTaskForm::Now() const {
    return clock_.Now();
}

// Every handler listens to the control's change, so the enabled states and
// the due text follow a value whether the user or LoadTask changed it.
void TTaskForm::ConnectHandlers() {
    connect(dueDateCB_, &QGroupBox::toggled, this, &TTaskForm::DueDateCBClick);
    connect(dueDateDTP_, &QDateEdit::dateChanged, this, &TTaskForm::DueDateDTPChange);
    connect(repeatRow_, &TRepeatRow::repeatChosen, this, &TTaskForm::RepeatChosen);
    connect(useReminderCB_, &QCheckBox::toggled, this, &TTaskForm::UpdateReminderControls);
    connect(playSoundCB_, &QCheckBox::toggled, this, &TTaskForm::UpdateReminderControls);
    connect(soundFileEdit_, &QLineEdit::textChanged, this, &TTaskForm::UpdateReminderControls);
    connect(attachmentEdit_, &QLineEdit::textChanged, this, &TTaskForm::AttachmentEditChange);
    connect(soundEllipsis_, &QPushButton::clicked, this, &TTaskForm::SoundEllipsisClick);
    connect(browseBtn_, &QPushButton::clicked, this, &TTaskForm::BrowseBtnClick);
    connect(browseForFileTBX_, &QAction::triggered, this, &TTaskForm::BrowseForFileTBXClick);
    connect(browseForFolderTBX_, &QAction::triggered, this, &TTaskForm::BrowseForFolderTBXClick);
    connect(openBtn_, &QPushButton::clicked, this, &TTaskForm::OpenBtnClick);
    connect(editCategoriesButton_, &QPushButton::clicked, this,
            &TTaskForm::EditCategoriesButtonClick);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------
// Entry points

void TTaskForm::NewTask(int tab) {
    if (isVisible())
        return;
    SetMode(QStringLiteral("Add New Task"), QStringLiteral("Enter the data for a new task"));
    SetEarliestDates(Now().date());
    SetAddModeDefaults();
    taskPageControl_->setCurrentWidget(taskPage_);
    subjectEdit_->setFocus();
    if (exec() != QDialog::Accepted)
        return;

    const TXMLToDoType task = files_.Tasks().ToDoData().TaskData().Add();
    task.SetTab(tab);
    task.SetCompleted(false);
    WriteTask(task);
    files_.SaveTasks();
    emit taskAdded();
}

void TTaskForm::EditTask(const TXMLToDoType& task) {
    OpenOnTask(task, taskPage_, subjectEdit_);
}

void TTaskForm::ViewTaskDetails(const TXMLToDoType& task) {
    OpenOnTask(task, detailsPage_, notesMemo_);
}

void TTaskForm::OpenOnTask(const TXMLToDoType& task, QWidget* page, QWidget* focus) {
    if (isVisible())
        return;
    if (!StillInDocument(task)) {
        ShowError(TaskGoneText);
        return;
    }
    LoadTask(task);
    taskPageControl_->setCurrentWidget(page);
    focus->setFocus();
    if (exec() != QDialog::Accepted)
        return;
    // The modal loop goes on serving other windows, one of which may have
    // removed the task meanwhile; its element must not be written then.
    if (!StillInDocument(task)) {
        ShowError(TaskGoneWhileEditingText);
        return;
    }
    WriteTask(task);
    ApplyFinished(task);
    files_.SaveTasks();
}

bool TTaskForm::StillInDocument(const TXMLToDoType& task) {
    return !task.IsNull() && ContainsTask(files_.Tasks().ToDoData().TaskData(), task);
}

void TTaskForm::RebuildCategoryList() {
    categoryCB_->clear();
    const TXMLCategoriesType categories = files_.Tasks().ToDoData().Categories();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLCategoryType category = categories.Category(i);
        categoryCB_->addItem(ListIcon(category.Image()), category.Name());
    }
    categoryCB_->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------
// Filling the controls and storing them

void TTaskForm::SetMode(const QString& caption, const QString& subTitle) {
    setWindowTitle(caption);
    SetTitle(caption);
    SetSubTitle(subTitle);
}

void TTaskForm::SetEarliestDates(QDate earliest) {
    dueDateDTP_->setMinimumDate(earliest);
    reminderDateDTP_->setMinimumDate(earliest);
    repeatRow_->SetEarliestDate(earliest);
}

void TTaskForm::SetAddModeDefaults() {
    const QDateTime now = Now();
    repeatRow_->Load(QString(), false, now.date());
    finishedCB_->setChecked(false);
    finishedCB_->hide();
    subjectEdit_->clear();
    dueDateCB_->setChecked(false);
    dueDateDTP_->setDate(now.date());
    priorityCB_->setCurrentIndex(1);
    categoryCB_->setCurrentIndex(categoryCB_->count() > 0 ? 0 : -1);
    useReminderCB_->setChecked(false);
    reminderDateDTP_->setDate(now.addDays(1).date());
    reminderTime_->setTime(now.time());
    playSoundCB_->setChecked(true);
    // The data folder is the executable's folder.
    soundFileEdit_->setText(files_.Paths().Folder + QStringLiteral("Beep.wav"));
    ChooseNotification(0);
    notesMemo_->clear();
    attachmentEdit_->clear();
}

void TTaskForm::LoadTask(const TXMLToDoType& task) {
    SetMode(QStringLiteral("Edit Task"), QStringLiteral("Edit the data for the current task"));
    SetEarliestDates(EarliestSelectableDate());
    // The row stops repeating first, so that the due date it loads next
    // takes nothing from it.
    repeatRow_->SetNever();

    subjectEdit_->setText(task.Subject());
    dueDateCB_->setChecked(task.UseDueDate());
    dueDateDTP_->setDate(ValueForms::DateFromDayNumber(task.DueDate()));
    const int priority = task.Priority();
    priorityCB_->setCurrentIndex(priority >= 0 && priority <= 2 ? priority : -1);
    ChooseCategory(task.Category());

    const TXMLReminderType reminder = task.Reminder();
    useReminderCB_->setChecked(reminder.Enabled());
    // A reminder that is off shows when it would come due if turned on now.
    const QDateTime now = Now();
    const TDayAndTime when = useReminderCB_->isChecked()
                                 ? SplitDateTime(reminder.Time())
                                 : TDayAndTime{now.date().addDays(1), now.time()};
    reminderDateDTP_->setDate(when.day);
    reminderTime_->setTime(when.time);
    playSoundCB_->setChecked(reminder.UseSound());
    soundFileEdit_->setText(reminder.Sound());
    ChooseNotification(reminder.SysTrayNotify());

    notesMemo_->setPlainText(MemoText(task.Description()));
    attachmentEdit_->setText(task.Attachment());

    // A repeating task needs a due date: one without shows today, which is
    // what OK stores.
    if (task.Repeats() && !dueDateCB_->isChecked())
        RepeatChosen();
    repeatRow_->Load(task.Repeat(), RepeatsFromFinished(task), dueDateDTP_->date());
    finishedCB_->setChecked(task.Completed());
    finishedCB_->show();
}

// The stored text may differ from the list's entry in letter case.
void TTaskForm::ChooseCategory(const QString& name) {
    for (int i = 0; i < categoryCB_->count(); ++i) {
        if (categoryCB_->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            categoryCB_->setCurrentIndex(i);
            return;
        }
    }
    categoryCB_->setCurrentIndex(-1);
}

// A position above 1 chooses the balloon; a negative one chooses nothing.
void TTaskForm::ChooseNotification(int position) {
    if (position >= 0) {
        visualNotification_->button(std::min(position, 1))->setChecked(true);
        return;
    }
    visualNotification_->setExclusive(false);
    for (QAbstractButton* button : visualNotification_->buttons())
        button->setChecked(false);
    visualNotification_->setExclusive(true);
}

void TTaskForm::WriteTask(const TXMLToDoType& task) {
    task.SetSubject(subjectEdit_->text());
    task.SetUseDueDate(dueDateCB_->isChecked());
    task.SetDueDate(ValueForms::DayNumberFromDate(dueDateDTP_->date()));
    task.SetPriority(priorityCB_->currentIndex());
    task.SetCategory(categoryCB_->currentIndex() >= 0 ? categoryCB_->currentText() : QString());

    const TXMLReminderType reminder = task.Reminder();
    reminder.SetEnabled(useReminderCB_->isChecked());
    reminder.SetTime(CombineDateAndTime(ValueForms::DayNumberFromDate(reminderDateDTP_->date()),
                                        DaysOfTime(reminderTime_->time())));
    reminder.SetUseSound(playSoundCB_->isChecked());
    reminder.SetSound(soundFileEdit_->text());
    reminder.SetSysTrayNotify(visualNotification_->checkedId());

    task.SetDescription(StoredNotes(notesMemo_->toPlainText()));
    task.SetAttachment(attachmentEdit_->text());
    WriteRepeat(task);
}

// A task that repeated before keeps the text of what did not change, so
// that another program's spelling of its rule stays as it was.
void TTaskForm::WriteRepeat(const TXMLToDoType& task) {
    const QString rule = repeatRow_->Rule();
    const bool fromFinished = repeatRow_->FromFinished();
    const QString from = fromFinished ? kRepeatFromFinished : kRepeatFromDue;
    if (rule.isEmpty() || !task.Repeats()) {
        SetTaskRepeat(task, rule, from, Now().date());
        return;
    }
    if (rule != task.Repeat())
        task.SetRepeat(rule);
    if (fromFinished != RepeatsFromFinished(task))
        task.SetRepeatFrom(from);
}

// Only a change of the box acts, as the list's check box does: a repeating
// task moves to its next time and stays unfinished.
void TTaskForm::ApplyFinished(const TXMLToDoType& task) {
    if (finishedCB_->isChecked() != task.Completed())
        finisher_.SetFinished(task, finishedCB_->isChecked());
}

// ---------------------------------------------------------------------------
// Event handlers

void TTaskForm::FormShow() {
    AttachmentEditChange();
    UpdateReminderControls();
    UpdateDueText();
    TBaseForm::FormShow();
}

void TTaskForm::UpdateReminderControls() {
    const bool on = useReminderCB_->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(reminderDateDTP_), static_cast<QWidget*>(reminderTime_),
          static_cast<QWidget*>(playSoundCB_), static_cast<QWidget*>(visualNotificationGB_)})
        control->setEnabled(on);
    const bool withSound = on && playSoundCB_->isChecked();
    soundFileEdit_->setEnabled(withSound);
    soundEllipsis_->setEnabled(withSound);
}

// Runs on showing and on every change of the due date; the text is not
// refreshed while the dialog merely stays open across midnight.
void TTaskForm::UpdateDueText() {
    dueTimeLabel_->setText(DueText(dueDateCB_->isChecked(), dueDateDTP_->date(), Now().date()));
}

// A repeat runs on the due date: a task without one does not repeat.
// Choosing a repeat again ticks the box again.
void TTaskForm::DueDateCBClick() {
    dueDateDTP_->setEnabled(dueDateCB_->isChecked());
    if (!dueDateCB_->isChecked())
        repeatRow_->SetNever();
    UpdateDueText();
}

void TTaskForm::DueDateDTPChange() {
    repeatRow_->SetDueDate(dueDateDTP_->date());
    UpdateDueText();
}

// A task that comes to repeat without a due date is due today.
void TTaskForm::RepeatChosen() {
    if (dueDateCB_->isChecked())
        return;
    dueDateDTP_->setDate(Now().date());
    dueDateCB_->setChecked(true);
}

void TTaskForm::AttachmentEditChange() {
    openBtn_->setEnabled(!attachmentEdit_->text().isEmpty());
}

// The file is not checked: an empty or missing sound is dealt with when
// the reminder comes due.
void TTaskForm::SoundEllipsisClick() {
    if (const auto path = ChooseFileToOpen(this, QStringLiteral("OpenSoundDialog"), SoundFilter,
                                           soundFileEdit_->text()))
        soundFileEdit_->setText(*path);
}

void TTaskForm::BrowseBtnClick() {
    browsePopup_->popup(browseBtn_->mapToGlobal(QPoint(0, browseBtn_->height())));
}

void TTaskForm::BrowseForFileTBXClick() {
    if (const auto path = ChooseFileToOpen(this, QStringLiteral("OpenAttachmentDialog"),
                                           AttachmentFilter, attachmentEdit_->text()))
        attachmentEdit_->setText(*path);
}

void TTaskForm::BrowseForFolderTBXClick() {
    if (const auto path = BrowseForFolder(this))
        attachmentEdit_->setText(*path);
}

// The text is opened as typed, stored or not.
void TTaskForm::OpenBtnClick() {
    shell_.OpenDocument(attachmentEdit_->text(), QString());
}

// On OK the master list rebuilds our list, after which no entry is chosen.
void TTaskForm::EditCategoriesButtonClick() {
    emit categoriesRequested();
}
