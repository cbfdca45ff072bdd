#include "ui/dialogs/TaskF.h"

#include "app/DataFiles.h"
#include "app/ErrorHandler.h"
#include "data/DueText.h"
#include "data/TaskOperations.h"
#include "data/ValueForms.h"
#include "ui/dialogs/FileChoosers.h"
#include "ui/dialogs/IconListDelegate.h"
#include "ui/dialogs/MessageBoxes.h"
#include "ui/main/Pictures.h"
#include "util/ShellOpen.h"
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

const QSize FormSize(430, 372);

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

int FirstTab() {
    return 0;
}

void Nothing() {}

} // namespace

TTaskForm::TTaskForm(TDataFiles& files, QWidget* parent) : TBaseForm(parent), files_(files) {
    setObjectName(QStringLiteral("TaskForm"));
    resize(FormSize);
    SetIcon(Pictures::ToolbarIcon(Pictures::ToolbarPicture::EditTask).pixmap(32, 32));
    BuildControls();
    ConnectHandlers();
    SetHooks({});
}

// A hook left out does nothing; a new task then goes to the first tab.
void TTaskForm::SetHooks(THooks hooks) {
    hooks_ = std::move(hooks);
    if (!hooks_.currentTab)
        hooks_.currentTab = FirstTab;
    if (!hooks_.refreshTaskList)
        hooks_.refreshTaskList = Nothing;
    if (!hooks_.editCategories)
        hooks_.editCategories = Nothing;
}

void TTaskForm::SetClock(std::function<QDateTime()> now) {
    now_ = std::move(now);
}

// Every handler listens to the control's change, so the enabled states and
// the due text follow a value whether the user or LoadTask changed it.
void TTaskForm::ConnectHandlers() {
    connect(DueDateCB, &QGroupBox::toggled, this, &TTaskForm::DueDateCBClick);
    connect(DueDateDTP, &QDateEdit::dateChanged, this, &TTaskForm::UpdateDueText);
    connect(UseReminderCB, &QCheckBox::toggled, this, &TTaskForm::UpdateReminderControls);
    connect(PlaySoundCB, &QCheckBox::toggled, this, &TTaskForm::UpdateReminderControls);
    connect(SoundFileEdit, &QLineEdit::textChanged, this, &TTaskForm::UpdateReminderControls);
    connect(AttachmentEdit, &QLineEdit::textChanged, this, &TTaskForm::AttachmentEditChange);
    connect(SoundEllipsis, &QPushButton::clicked, this, &TTaskForm::SoundEllipsisClick);
    connect(BrowseBtn, &QPushButton::clicked, this, &TTaskForm::BrowseBtnClick);
    connect(BrowseForFileTBX, &QAction::triggered, this, &TTaskForm::BrowseForFileTBXClick);
    connect(BrowseForFolderTBX, &QAction::triggered, this, &TTaskForm::BrowseForFolderTBXClick);
    connect(OpenBtn, &QPushButton::clicked, this, &TTaskForm::OpenBtnClick);
    connect(EditCategoriesButton, &QPushButton::clicked, this,
            &TTaskForm::EditCategoriesButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------
// Entry points

void TTaskForm::NewTask() {
    if (isVisible())
        return;
    SetMode(QStringLiteral("Add New Task"), QStringLiteral("Enter the data for a new task"));
    SetEarliestDates(Now().date());
    SetAddModeDefaults();
    TaskPageControl->setCurrentWidget(TaskPage);
    SubjectEdit->setFocus();
    if (exec() != QDialog::Accepted)
        return;

    const TXMLToDoType task = files_.Tasks().ToDoData().TaskData().Add();
    task.SetTab(hooks_.currentTab());
    task.SetCompleted(false);
    StoreTask(task);
    hooks_.refreshTaskList();
}

void TTaskForm::EditTask(const TXMLToDoType& task) {
    OpenOnTask(task, TaskPage, SubjectEdit);
}

void TTaskForm::ViewTaskDetails(const TXMLToDoType& task) {
    OpenOnTask(task, DetailsPage, NotesMemo);
}

void TTaskForm::OpenOnTask(const TXMLToDoType& task, QWidget* page, QWidget* focus) {
    if (isVisible())
        return;
    if (!StillInDocument(task)) {
        ShowError(TaskGoneText);
        return;
    }
    LoadTask(task);
    TaskPageControl->setCurrentWidget(page);
    focus->setFocus();
    if (exec() != QDialog::Accepted)
        return;
    // The modal loop goes on serving other windows, one of which may have
    // removed the task meanwhile; its element must not be written then.
    if (!StillInDocument(task)) {
        ShowError(TaskGoneWhileEditingText);
        return;
    }
    StoreTask(task);
}

bool TTaskForm::StillInDocument(const TXMLToDoType& task) {
    return !task.IsNull() && ContainsTask(files_.Tasks().ToDoData().TaskData(), task);
}

void TTaskForm::RebuildCategoryList() {
    CategoryCB->clear();
    const TXMLCategoriesType categories = files_.Tasks().ToDoData().Categories();
    for (int i = 0; i < categories.Count(); ++i) {
        const TXMLCategoryType category = categories.Category(i);
        CategoryCB->addItem(ListIcon(category.Image()), category.Name());
    }
    CategoryCB->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------
// Filling the controls and storing them

void TTaskForm::SetMode(const QString& caption, const QString& subTitle) {
    setWindowTitle(caption);
    SetTitle(caption);
    SetSubTitle(subTitle);
}

void TTaskForm::SetEarliestDates(QDate earliest) {
    DueDateDTP->setMinimumDate(earliest);
    ReminderDateDTP->setMinimumDate(earliest);
}

void TTaskForm::SetAddModeDefaults() {
    const QDateTime now = Now();
    SubjectEdit->clear();
    DueDateCB->setChecked(false);
    DueDateDTP->setDate(now.date());
    PriorityCB->setCurrentIndex(1);
    CategoryCB->setCurrentIndex(CategoryCB->count() > 0 ? 0 : -1);
    UseReminderCB->setChecked(false);
    ReminderDateDTP->setDate(now.addDays(1).date());
    ReminderTime->setTime(now.time());
    PlaySoundCB->setChecked(true);
    // The data folder is the executable's folder.
    SoundFileEdit->setText(files_.Paths().Folder + QStringLiteral("Beep.wav"));
    ChooseNotification(0);
    NotesMemo->clear();
    AttachmentEdit->clear();
}

void TTaskForm::LoadTask(const TXMLToDoType& task) {
    SetMode(QStringLiteral("Edit Task"), QStringLiteral("Edit the data for the current task"));
    SetEarliestDates(EarliestSelectableDate());

    SubjectEdit->setText(task.Subject());
    DueDateCB->setChecked(task.UseDueDate());
    DueDateDTP->setDate(ValueForms::DateFromDayNumber(task.DueDate()));
    const int priority = task.Priority();
    PriorityCB->setCurrentIndex(priority >= 0 && priority <= 2 ? priority : -1);
    ChooseCategory(task.Category());

    const TXMLReminderType reminder = task.Reminder();
    UseReminderCB->setChecked(reminder.Enabled());
    // A reminder that is off shows when it would come due if turned on now.
    const QDateTime now = Now();
    const TDayAndTime when = UseReminderCB->isChecked()
                                 ? SplitDateTime(reminder.Time())
                                 : TDayAndTime{now.date().addDays(1), now.time()};
    ReminderDateDTP->setDate(when.day);
    ReminderTime->setTime(when.time);
    PlaySoundCB->setChecked(reminder.UseSound());
    SoundFileEdit->setText(reminder.Sound());
    ChooseNotification(reminder.SysTrayNotify());

    NotesMemo->setPlainText(MemoText(task.Description()));
    AttachmentEdit->setText(task.Attachment());
}

// The stored text may differ from the list's entry in letter case.
void TTaskForm::ChooseCategory(const QString& name) {
    for (int i = 0; i < CategoryCB->count(); ++i) {
        if (CategoryCB->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            CategoryCB->setCurrentIndex(i);
            return;
        }
    }
    CategoryCB->setCurrentIndex(-1);
}

// A position above 1 chooses the balloon; a negative one chooses nothing.
void TTaskForm::ChooseNotification(int position) {
    if (position >= 0) {
        VisualNotification->button(std::min(position, 1))->setChecked(true);
        return;
    }
    VisualNotification->setExclusive(false);
    for (QAbstractButton* button : VisualNotification->buttons())
        button->setChecked(false);
    VisualNotification->setExclusive(true);
}

void TTaskForm::StoreTask(const TXMLToDoType& task) {
    task.SetSubject(SubjectEdit->text());
    task.SetUseDueDate(DueDateCB->isChecked());
    task.SetDueDate(ValueForms::DayNumberFromDate(DueDateDTP->date()));
    task.SetPriority(PriorityCB->currentIndex());
    task.SetCategory(CategoryCB->currentIndex() >= 0 ? CategoryCB->currentText() : QString());

    const TXMLReminderType reminder = task.Reminder();
    reminder.SetEnabled(UseReminderCB->isChecked());
    reminder.SetTime(CombineDateAndTime(ValueForms::DayNumberFromDate(ReminderDateDTP->date()),
                                        DaysOfTime(ReminderTime->time())));
    reminder.SetUseSound(PlaySoundCB->isChecked());
    reminder.SetSound(SoundFileEdit->text());
    reminder.SetSysTrayNotify(VisualNotification->checkedId());

    task.SetDescription(StoredNotes(NotesMemo->toPlainText()));
    task.SetAttachment(AttachmentEdit->text());
    files_.SaveTasks();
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
    const bool on = UseReminderCB->isChecked();
    for (QWidget* control :
         {static_cast<QWidget*>(ReminderDateDTP), static_cast<QWidget*>(ReminderTime),
          static_cast<QWidget*>(PlaySoundCB), static_cast<QWidget*>(VisualNotificationGB)})
        control->setEnabled(on);
    const bool withSound = on && PlaySoundCB->isChecked();
    SoundFileEdit->setEnabled(withSound);
    SoundEllipsis->setEnabled(withSound);
}

// Runs on showing and on every change of the due date; the text is not
// refreshed while the dialog merely stays open across midnight.
void TTaskForm::UpdateDueText() {
    DueTimeLabel->setText(DueText(DueDateCB->isChecked(), DueDateDTP->date(), Now().date()));
}

void TTaskForm::DueDateCBClick() {
    DueDateDTP->setEnabled(DueDateCB->isChecked());
    UpdateDueText();
}

void TTaskForm::AttachmentEditChange() {
    OpenBtn->setEnabled(!AttachmentEdit->text().isEmpty());
}

// The file is not checked: an empty or missing sound is dealt with when
// the reminder comes due.
void TTaskForm::SoundEllipsisClick() {
    if (const auto path = ChooseFileToOpen(this, QStringLiteral("OpenSoundDialog"), SoundFilter,
                                           SoundFileEdit->text()))
        SoundFileEdit->setText(*path);
}

void TTaskForm::BrowseBtnClick() {
    BrowsePopup->popup(BrowseBtn->mapToGlobal(QPoint(0, BrowseBtn->height())));
}

void TTaskForm::BrowseForFileTBXClick() {
    if (const auto path = ChooseFileToOpen(this, QStringLiteral("OpenAttachmentDialog"),
                                           AttachmentFilter, AttachmentEdit->text()))
        AttachmentEdit->setText(*path);
}

void TTaskForm::BrowseForFolderTBXClick() {
    if (const auto path = BrowseForFolder(this))
        AttachmentEdit->setText(*path);
}

// The text is opened as typed, stored or not.
void TTaskForm::OpenBtnClick() {
    OpenDocument(AttachmentEdit->text(), QString());
}

// On OK the master list rebuilds our list, after which no entry is chosen.
void TTaskForm::EditCategoriesButtonClick() {
    RunGuarded([this] { hooks_.editCategories(); });
}
