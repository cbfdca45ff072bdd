/*
 * Builds the widget tree of the task dialog: three tab pages above a row of buttons. BuildControls
 * calls one builder per page and one for the buttons, and each builder leaves its controls in the
 * form's member pointers. Nothing here connects a signal or reads a task; ConnectHandlers,
 * LoadTask and WriteTask use those pointers afterwards, so building has to come first. Widgets
 * mostly start without a parent and get one when a layout or the tab control takes them in. Two
 * orders set here end up in the task file: the rows of the priority list and the ids of the
 * notification buttons.
 */
#include "ui/common/Pictures.h"
#include "ui/dialogs/IconListDelegate.h"
#include "ui/dialogs/RepeatRow.h"
#include "ui/dialogs/TaskF.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// The task editor's controls and their places; the behaviour is in TaskF.cpp.

namespace {

constexpr int SmallButtonSize = 22;

// A button too small for more than "..." or ">": screen readers read it by
// `spokenName`.
QPushButton* SmallButton(const QString& caption, const char* name, bool flat,
                         const QString& spokenName, const QString& description) {
    // Has no parent yet: the caller must put the button into a layout, which then gives it its
    // owner.
    auto* button = Named(new QPushButton(caption), name);
    button->setFlat(flat);
    button->setFixedSize(SmallButtonSize, SmallButtonSize);
    NameControl(button, spokenName, description);
    return button;
}

} // namespace

// Runs once, from the constructor and before ConnectHandlers, which passes these pointers to
// connect and would find them null otherwise. Since no handler is connected yet, setting up the
// controls triggers none of them.
void TTaskForm::BuildControls() {
    taskPageControl_ = Named(new QTabWidget, "TaskPageControl");
    taskPage_ = BuildTaskPage();
    reminderPage_ = BuildReminderPage();
    detailsPage_ = BuildDetailsPage();
    // NewTask and OpenOnTask select a page by its pointer, not its index, so the tabs can be
    // reordered without changing which page opens.
    taskPageControl_->addTab(taskPage_, QStringLiteral("Task"));
    taskPageControl_->addTab(reminderPage_, QStringLiteral("Reminder"));
    taskPageControl_->addTab(detailsPage_, QStringLiteral("Details"));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // The stretch of 1 gives the tabs all extra height, while the button row keeps its own.
    layout->addWidget(taskPageControl_, 1);
    layout->addLayout(BuildButtons());
}

QWidget* TTaskForm::BuildTaskPage() {
    auto* page = Named(new QWidget, "TaskPage");

    auto* strip = Named(new QFrame, "DueStrip");
    // The selector needs the object name given above. QLabel is itself a QFrame, so a plain QFrame
    // rule would also draw the border around the picture and the text inside the strip.
    strip->setStyleSheet(QStringLiteral(
        "QFrame#DueStrip { background-color: #FFFFE1; border: 1px solid #E3D9A6; }"));
    auto* picture = new QLabel;
    picture->setPixmap(Pictures::DueClock());
    // Starts empty; UpdateDueText fills it when the form shows and after each change of the due
    // date or its check box.
    dueTimeLabel_ = Named(MakePlainLabel(QString()), "DueTimeLabel");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 3, 6, 3);
    stripLayout->addWidget(picture);
    stripLayout->addWidget(dueTimeLabel_, 1);

    subjectEdit_ = Named(new QLineEdit, "SubjectEdit");
    QLabel* subjectLabel = MakePlainLabel(QStringLiteral("&Subject:"));
    LabelField(subjectLabel, subjectEdit_, QStringLiteral("What the task is"));

    dueDateCB_ = Named(new QGroupBox(QStringLiteral("Due Date")), "DueDateCB");
    // Turns the caption into the check box whose state is stored as the task's use of a due date.
    // A checkable group box also disables its children while it is unticked.
    dueDateCB_->setCheckable(true);
    dueDateCB_->setAccessibleDescription(QStringLiteral("Whether the task is due on a day"));
    dueDateDTP_ = Named(new QDateEdit, "DueDateDTP");
    dueDateDTP_->setCalendarPopup(true);
    NameControl(dueDateDTP_, QStringLiteral("Due date"), QStringLiteral("The day the task is due"));
    // Installing the layout on the group box makes the date field its child, so the field is
    // greyed together with the box.
    auto* dueLayout = new QVBoxLayout(dueDateCB_);
    dueLayout->addWidget(dueDateDTP_);
    dueLayout->addStretch();

    priorityCB_ = Named(new QComboBox, "PriorityCB");
    // A combo box does not take ownership of its delegate, and Qt advises against sharing one
    // between views, so each of the two lists gets its own.
    priorityCB_->setItemDelegate(new TIconListDelegate(priorityCB_));
    // The list's icons: 2 marks low priority, 1 high, none normal.
    priorityCB_->addItem(ListIcon(Pictures::LowPriorityIcon), QStringLiteral("Low"));
    // The row number is the stored priority: WriteTask saves currentIndex, so Low is 0, Normal 1
    // and High 2. Add mode selects row 1, and LoadTask accepts only 0 to 2. Inserting or
    // reordering rows would change the meaning of saved tasks.
    priorityCB_->addItem(ListIcon(0), QStringLiteral("Normal"));
    priorityCB_->addItem(ListIcon(Pictures::HighPriorityIcon), QStringLiteral("High"));

    // Left empty here: RebuildCategoryList fills it from the task document.
    categoryCB_ = Named(new QComboBox, "CategoryCB");
    categoryCB_->setItemDelegate(new TIconListDelegate(categoryCB_));
    editCategoriesButton_ = SmallButton(QStringLiteral("..."), "EditCategoriesButton", false,
                                        QStringLiteral("Edit categories"),
                                        QStringLiteral("Opens the master category list"));
    QLabel* priorityLabel = MakePlainLabel(QStringLiteral("&Priority:"));
    LabelField(priorityLabel, priorityCB_, QStringLiteral("How important the task is"));
    // The mnemonic is T because Alt+C already belongs to Cancel, which is visible on every tab.
    QLabel* categoryLabel = MakePlainLabel(QStringLiteral("Ca&tegory:"));
    LabelField(categoryLabel, categoryCB_, QStringLiteral("The category the task belongs to"));

    auto* choices = new QGridLayout;
    choices->addWidget(priorityLabel, 0, 0);
    choices->addWidget(priorityCB_, 0, 1);
    choices->addWidget(categoryLabel, 1, 0);
    choices->addWidget(categoryCB_, 1, 1);
    choices->addWidget(editCategoriesButton_, 1, 2);
    choices->setColumnStretch(1, 1);
    // Row 2 holds nothing and takes the spare height, which keeps both lists at the top beside the
    // taller date box.
    choices->setRowStretch(2, 1);

    auto* dateAndChoices = new QHBoxLayout;
    dateAndChoices->addWidget(dueDateCB_);
    dateAndChoices->addSpacing(6);
    dateAndChoices->addLayout(choices, 1);

    // Only placed here. It is filled through Load, and DueDateDTPChange passes it each new due
    // date.
    repeatRow_ = new TRepeatRow;

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(strip);
    layout->addSpacing(4);
    layout->addWidget(subjectLabel);
    layout->addWidget(subjectEdit_);
    layout->addSpacing(4);
    layout->addLayout(dateAndChoices);
    layout->addSpacing(8);
    layout->addWidget(repeatRow_);
    layout->addStretch();
    return page;
}

QWidget* TTaskForm::BuildReminderPage() {
    auto* page = Named(new QWidget, "ReminderPage");

    useReminderCB_ = Named(new QCheckBox(QStringLiteral("Use Reminder")), "UseReminderCB");
    useReminderCB_->setAccessibleDescription(
        QStringLiteral("Whether the task reminds you on the day and at the time beside"));
    reminderDateDTP_ = Named(new QDateEdit, "ReminderDateDTP");
    reminderDateDTP_->setCalendarPopup(true);
    NameControl(reminderDateDTP_, QStringLiteral("Reminder date"),
                QStringLiteral("The day the reminder comes"));
    reminderTime_ = Named(new QTimeEdit, "ReminderTime");
    NameControl(reminderTime_, QStringLiteral("Reminder time"),
                QStringLiteral("The time of day the reminder comes"));
    auto* when = new QHBoxLayout;
    when->addWidget(useReminderCB_);
    when->addSpacing(6);
    when->addWidget(reminderDateDTP_, 1);
    when->addWidget(reminderTime_, 1);

    playSoundCB_ = Named(new QCheckBox(QStringLiteral("Play sound:")), "PlaySoundCB");
    playSoundCB_->setAccessibleDescription(
        QStringLiteral("Whether the sound file beside plays when the reminder comes"));
    soundFileEdit_ = Named(new QLineEdit, "SoundFileEdit");
    NameControl(soundFileEdit_, QStringLiteral("Sound file"),
                QStringLiteral("The wave file that plays when the reminder comes"));
    soundEllipsis_ = SmallButton(QStringLiteral("..."), "SoundEllipsis", false,
                                 QStringLiteral("Choose sound file"),
                                 QStringLiteral("Opens a file chooser for the sound file"));
    auto* sound = new QHBoxLayout;
    sound->addWidget(playSoundCB_);
    sound->addWidget(soundFileEdit_, 1);
    sound->addWidget(soundEllipsis_);

    visualNotificationGB_ =
        Named(new QGroupBox(QStringLiteral(" Visual notification ")), "VisualNotificationGB");
    NameControl(visualNotificationGB_, CaptionAsName(visualNotificationGB_->title()),
                QStringLiteral("How the reminder shows when it comes"));
    // The group is not a widget and no layout adopts it, so the parent given here is what deletes
    // it. It is exclusive by default; ChooseNotification lifts that briefly to clear both buttons.
    visualNotification_ = new QButtonGroup(visualNotificationGB_);
    auto* notificationLayout = new QVBoxLayout(visualNotificationGB_);
    const char* const notifications[] = {"Show reminder window", "Show tray balloon"};
    for (int position = 0; position < 2; ++position) {
        auto* button = new QRadioButton(QLatin1String(notifications[position]));
        button->setObjectName(QStringLiteral("VisualNotification%1").arg(position));
        // The explicit id is what WriteTask stores through checkedId: 0 for the window, 1 for the
        // balloon, -1 when neither is checked. Without it Qt would assign negative ids of its own,
        // and ChooseNotification could not find button 0 or 1.
        visualNotification_->addButton(button, position);
        notificationLayout->addWidget(button);
    }

    // This box itself stays enabled. UpdateReminderControls greys the controls inside it: with the
    // reminder on and the sound off, only the file field and its button are disabled.
    reminderGB_ = Named(new QGroupBox(QStringLiteral(" When a reminder comes due ")), "ReminderGB");
    NameControl(reminderGB_, CaptionAsName(reminderGB_->title()), QString());
    auto* reminderLayout = new QVBoxLayout(reminderGB_);
    reminderLayout->addLayout(sound);
    reminderLayout->addWidget(visualNotificationGB_);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(when);
    layout->addSpacing(4);
    layout->addWidget(reminderGB_);
    layout->addStretch();
    return page;
}

QWidget* TTaskForm::BuildDetailsPage() {
    auto* page = Named(new QWidget, "DetailsPage");

    notesMemo_ = Named(new QPlainTextEdit, "NotesMemo");
    notesMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of inserting a tab character, so the keyboard can
    // leave the memo.
    notesMemo_->setTabChangesFocus(true);
    QLabel* notesLabel = MakePlainLabel(QStringLiteral("&Notes:"));
    LabelField(notesLabel, notesMemo_, QStringLiteral("Anything more about the task"));

    attachmentEdit_ = Named(new QLineEdit, "AttachmentEdit");
    QLabel* attachmentLabel = MakePlainLabel(QStringLiteral("&Attachment:"));
    LabelField(attachmentLabel, attachmentEdit_,
               QStringLiteral("A file or folder that belongs to the task"));
    browseBtn_ = SmallButton(QStringLiteral("..."), "BrowseBtn", true,
                             QStringLiteral("Browse for file or folder"),
                             QStringLiteral("Opens a menu to choose a file or a folder"));
    browseBtn_->setToolTip(QStringLiteral("Browse for file or folder"));
    // Enabled only while the attachment field holds text, which AttachmentEditChange checks on
    // showing and on each edit.
    openBtn_ = SmallButton(QStringLiteral(">"), "OpenBtn", true, QStringLiteral("Open attachment"),
                           QStringLiteral("Opens the attached file or folder"));
    openBtn_->setToolTip(QStringLiteral("Open attachment"));

    // The menu sits in no layout, so the dialog is named as its parent and owner. BrowseBtnClick
    // opens it at the button's lower left corner.
    browsePopup_ = Named(new QMenu(this), "BrowsePopup");
    browsePopup_->setAccessibleName(QStringLiteral("Browse"));
    browseForFileTBX_ = browsePopup_->addAction(QStringLiteral("Browse for File"));
    browseForFileTBX_->setObjectName(QStringLiteral("BrowseForFileTBX"));
    browseForFolderTBX_ = browsePopup_->addAction(QStringLiteral("Browse for Folder"));
    browseForFolderTBX_->setObjectName(QStringLiteral("BrowseForFolderTBX"));

    auto* attachment = new QHBoxLayout;
    attachment->setSpacing(2);
    attachment->addWidget(attachmentEdit_, 1);
    attachment->addSpacing(2);
    attachment->addWidget(browseBtn_);
    attachment->addWidget(openBtn_);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(notesLabel);
    layout->addWidget(notesMemo_, 1);
    layout->addSpacing(4);
    layout->addWidget(attachmentLabel);
    layout->addLayout(attachment);
    return page;
}

QLayout* TTaskForm::BuildButtons() {
    // SetAddModeDefaults hides this box and LoadTask shows it again. The stretch after it keeps OK
    // and Cancel at the right in both cases.
    finishedCB_ = Named(new QCheckBox(QStringLiteral("&Finished")), "FinishedCB");
    finishedCB_->setAccessibleDescription(
        QStringLiteral("Whether the task is done; a repeating task moves to its next time on OK"));
    okButton_ = Named(new QPushButton(QStringLiteral("&OK")), "OkButton");
    // Enter in a single-line field then presses OK, while in the notes memo it starts a new line.
    okButton_->setDefault(true);
    cancelButton_ = Named(new QPushButton(QStringLiteral("&Cancel")), "CancelButton");
    auto* layout = new QHBoxLayout;
    layout->addWidget(finishedCB_);
    layout->addStretch();
    layout->addWidget(okButton_);
    layout->addWidget(cancelButton_);
    return layout;
}
