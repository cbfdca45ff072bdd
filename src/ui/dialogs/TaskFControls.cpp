#include "ui/dialogs/IconListDelegate.h"
#include "ui/dialogs/TaskF.h"
#include "ui/main/Pictures.h"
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
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// The task editor's controls and their places; the behaviour is in TaskF.cpp.

namespace {

constexpr int SmallButtonSize = 22;

template <class Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* SmallButton(const QString& caption, const char* name, bool flat) {
    auto* button = Named(new QPushButton(caption), name);
    button->setFlat(flat);
    button->setFixedSize(SmallButtonSize, SmallButtonSize);
    return button;
}

// The small picture of the due strip: a clock face.
QPixmap DueClockPicture(qreal pixelRatio) {
    QPixmap pixmap(QSize(16, 16) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(21, 50, 92), 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(21, 50, 92), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    return pixmap;
}

} // namespace

void TTaskForm::BuildControls() {
    TaskPageControl = Named(new QTabWidget, "TaskPageControl");
    TaskPage = BuildTaskPage();
    ReminderPage = BuildReminderPage();
    DetailsPage = BuildDetailsPage();
    TaskPageControl->addTab(TaskPage, QStringLiteral("Task"));
    TaskPageControl->addTab(ReminderPage, QStringLiteral("Reminder"));
    TaskPageControl->addTab(DetailsPage, QStringLiteral("Details"));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(TaskPageControl, 1);
    layout->addLayout(BuildButtons());
}

QWidget* TTaskForm::BuildTaskPage() {
    auto* page = Named(new QWidget, "TaskPage");

    auto* strip = Named(new QFrame, "DueStrip");
    strip->setStyleSheet(QStringLiteral(
        "QFrame#DueStrip { background-color: #FFFFE1; border: 1px solid #E3D9A6; }"));
    auto* picture = new QLabel;
    picture->setPixmap(DueClockPicture(devicePixelRatioF()));
    DueTimeLabel = Named(MakePlainLabel(QString()), "DueTimeLabel");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 3, 6, 3);
    stripLayout->addWidget(picture);
    stripLayout->addWidget(DueTimeLabel, 1);

    SubjectEdit = Named(new QLineEdit, "SubjectEdit");

    DueDateCB = Named(new QGroupBox(QStringLiteral("Due Date")), "DueDateCB");
    DueDateCB->setCheckable(true);
    DueDateDTP = Named(new QDateEdit, "DueDateDTP");
    DueDateDTP->setCalendarPopup(true);
    auto* dueLayout = new QVBoxLayout(DueDateCB);
    dueLayout->addWidget(DueDateDTP);
    dueLayout->addStretch();

    PriorityCB = Named(new QComboBox, "PriorityCB");
    PriorityCB->setItemDelegate(new TIconListDelegate(PriorityCB));
    // The list's icons: 2 marks low priority, 1 high, none normal.
    PriorityCB->addItem(ListIcon(Pictures::LowPriorityIcon), QStringLiteral("Low"));
    PriorityCB->addItem(ListIcon(0), QStringLiteral("Normal"));
    PriorityCB->addItem(ListIcon(Pictures::HighPriorityIcon), QStringLiteral("High"));

    CategoryCB = Named(new QComboBox, "CategoryCB");
    CategoryCB->setItemDelegate(new TIconListDelegate(CategoryCB));
    EditCategoriesButton = SmallButton(QStringLiteral("..."), "EditCategoriesButton", false);

    auto* choices = new QGridLayout;
    choices->addWidget(MakePlainLabel(QStringLiteral("Priority:")), 0, 0);
    choices->addWidget(PriorityCB, 0, 1);
    choices->addWidget(MakePlainLabel(QStringLiteral("Category:")), 1, 0);
    choices->addWidget(CategoryCB, 1, 1);
    choices->addWidget(EditCategoriesButton, 1, 2);
    choices->setColumnStretch(1, 1);
    choices->setRowStretch(2, 1);

    auto* dateAndChoices = new QHBoxLayout;
    dateAndChoices->addWidget(DueDateCB);
    dateAndChoices->addSpacing(6);
    dateAndChoices->addLayout(choices, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(strip);
    layout->addSpacing(4);
    layout->addWidget(MakePlainLabel(QStringLiteral("Subject:")));
    layout->addWidget(SubjectEdit);
    layout->addSpacing(4);
    layout->addLayout(dateAndChoices);
    layout->addStretch();
    return page;
}

QWidget* TTaskForm::BuildReminderPage() {
    auto* page = Named(new QWidget, "ReminderPage");

    UseReminderCB = Named(new QCheckBox(QStringLiteral("Use Reminder")), "UseReminderCB");
    ReminderDateDTP = Named(new QDateEdit, "ReminderDateDTP");
    ReminderDateDTP->setCalendarPopup(true);
    ReminderTime = Named(new QTimeEdit, "ReminderTime");
    auto* when = new QHBoxLayout;
    when->addWidget(UseReminderCB);
    when->addSpacing(6);
    when->addWidget(ReminderDateDTP, 1);
    when->addWidget(ReminderTime, 1);

    PlaySoundCB = Named(new QCheckBox(QStringLiteral("Play sound:")), "PlaySoundCB");
    SoundFileEdit = Named(new QLineEdit, "SoundFileEdit");
    SoundEllipsis = SmallButton(QStringLiteral("..."), "SoundEllipsis", false);
    auto* sound = new QHBoxLayout;
    sound->addWidget(PlaySoundCB);
    sound->addWidget(SoundFileEdit, 1);
    sound->addWidget(SoundEllipsis);

    VisualNotificationGB =
        Named(new QGroupBox(QStringLiteral(" Visual notification ")), "VisualNotificationGB");
    VisualNotification = new QButtonGroup(VisualNotificationGB);
    auto* notificationLayout = new QVBoxLayout(VisualNotificationGB);
    const char* const notifications[] = {"Show reminder window", "Show tray balloon"};
    for (int position = 0; position < 2; ++position) {
        auto* button = new QRadioButton(QLatin1String(notifications[position]));
        button->setObjectName(QStringLiteral("VisualNotification%1").arg(position));
        VisualNotification->addButton(button, position);
        notificationLayout->addWidget(button);
    }

    ReminderGB = Named(new QGroupBox(QStringLiteral(" When a reminder comes due ")), "ReminderGB");
    auto* reminderLayout = new QVBoxLayout(ReminderGB);
    reminderLayout->addLayout(sound);
    reminderLayout->addWidget(VisualNotificationGB);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(when);
    layout->addSpacing(4);
    layout->addWidget(ReminderGB);
    layout->addStretch();
    return page;
}

QWidget* TTaskForm::BuildDetailsPage() {
    auto* page = Named(new QWidget, "DetailsPage");

    NotesMemo = Named(new QPlainTextEdit, "NotesMemo");
    NotesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NotesMemo->setTabChangesFocus(true);

    AttachmentEdit = Named(new QLineEdit, "AttachmentEdit");
    BrowseBtn = SmallButton(QStringLiteral("..."), "BrowseBtn", true);
    BrowseBtn->setToolTip(QStringLiteral("Browse for file or folder"));
    OpenBtn = SmallButton(QStringLiteral(">"), "OpenBtn", true);
    OpenBtn->setToolTip(QStringLiteral("Open attachment"));

    BrowsePopup = Named(new QMenu(this), "BrowsePopup");
    BrowseForFileTBX = BrowsePopup->addAction(QStringLiteral("Browse for File"));
    BrowseForFileTBX->setObjectName(QStringLiteral("BrowseForFileTBX"));
    BrowseForFolderTBX = BrowsePopup->addAction(QStringLiteral("Browse for Folder"));
    BrowseForFolderTBX->setObjectName(QStringLiteral("BrowseForFolderTBX"));

    auto* attachment = new QHBoxLayout;
    attachment->setSpacing(2);
    attachment->addWidget(AttachmentEdit, 1);
    attachment->addSpacing(2);
    attachment->addWidget(BrowseBtn);
    attachment->addWidget(OpenBtn);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(MakePlainLabel(QStringLiteral("Notes:")));
    layout->addWidget(NotesMemo, 1);
    layout->addSpacing(4);
    layout->addWidget(MakePlainLabel(QStringLiteral("Attachment:")));
    layout->addLayout(attachment);
    return page;
}

QLayout* TTaskForm::BuildButtons() {
    OkButton = Named(new QPushButton(QStringLiteral("&OK")), "OkButton");
    OkButton->setDefault(true);
    CancelButton = Named(new QPushButton(QStringLiteral("&Cancel")), "CancelButton");
    auto* layout = new QHBoxLayout;
    layout->addStretch();
    layout->addWidget(OkButton);
    layout->addWidget(CancelButton);
    return layout;
}
