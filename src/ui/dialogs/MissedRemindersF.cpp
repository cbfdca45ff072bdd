/*
 * Shows a batch of due reminders in a modal window and passes the user's answers to the list
 * model. ShowMissed fills rows_, resets the controls and stays in exec() until something calls
 * accept(). Meanwhile the selection switches the buttons, and the click handlers turn selected or
 * listed rows into calls on the model. PlayReminderSound and ForgetTask may be called while that
 * loop runs, so both use isVisible() to tell an open list from a closed one.
 */
#include "ui/dialogs/MissedRemindersF.h"

#include "data/ValueForms.h"
#include "system/SoundPlayer.h"
#include "ui/common/Pictures.h"
#include "ui/dialogs/ReminderF.h"
#include "util/Clock.h"
#include "widgets/AccessibleNames.h"
#include "widgets/DaColors.h"
#include "widgets/PlainLabel.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace {

constexpr int kFormWidth = 460;
constexpr int kMargin = 10;
constexpr int kListHeight = 220;
constexpr int kDueColumnWidth = 140;
constexpr QSize kButtonSize(75, 25);
constexpr int kApplyWidth = 120;

} // namespace

// The sound player and the clock are kept as references, so both must outlive the form.
TMissedRemindersForm::TMissedRemindersForm(TSoundPlayer& sound, const TClock& clock,
                                           QWidget* parent)
    : TBaseForm(parent), sound_(sound), clock_(clock) {
    setObjectName(QStringLiteral("MissedRemindersForm"));
    setWindowTitle(QStringLiteral("Missed Reminders"));
    SetTitle(QStringLiteral("Missed Reminders!"));
    SetIcon(Pictures::ReminderBell());
    // A child widget does not fill its own background unless told to, so the cream colour needs
    // both the palette entry and setAutoFillBackground.
    QPalette palette = Body()->palette();
    palette.setColor(QPalette::Window, ToQColor(kCream));
    Body()->setPalette(palette);
    Body()->setAutoFillBackground(true);
    CreateControls();
}

// Places the controls by hand from top to bottom, each measured from the one above, so a taller
// label pushes the rest down. With the constants above, width is 460 - 2 - 20 = 438.
void TMissedRemindersForm::CreateControls() {
    QWidget* body = Body();
    const int width = kFormWidth - 2 - 2 * kMargin;

    QLabel* listLabel =
        MakePlainLabel(QStringLiteral("&Missed reminders:"), body, {kMargin, kMargin});
    missedList_ = new QTreeView(body);
    missedList_->setObjectName(QStringLiteral("MissedList"));
    // The model comes first: setting it creates the selection model connected below and gives the
    // header the sections that are sized below.
    missedList_->setModel(&rows_);
    missedList_->setRootIsDecorated(false);
    missedList_->setItemsExpandable(false);
    missedList_->setUniformRowHeights(true);
    missedList_->setAllColumnsShowFocus(true);
    missedList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // selectedRows() counts a row only when all its columns are selected, which selecting by whole
    // rows ensures; the buttons and the handlers depend on it.
    missedList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    missedList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    missedList_->setTextElideMode(Qt::ElideRight);
    // A tree's header stretches its last column by default; with that off, the due column keeps
    // its own width and the subject takes up the slack.
    missedList_->header()->setStretchLastSection(false);
    missedList_->header()->setSectionsMovable(false);
    missedList_->setGeometry(kMargin, listLabel->geometry().bottom() + 4, width, kListHeight);
    missedList_->header()->setSectionResizeMode(TMissedReminderList::SubjectColumn,
                                                QHeaderView::Stretch);
    missedList_->header()->resizeSection(TMissedReminderList::DueColumn, kDueColumnWidth);
    LabelField(listLabel, missedList_,
               QStringLiteral("The tasks whose reminders came due, the newest first; select "
                              "rows to answer them apart from the others"));
    connect(missedList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMissedRemindersForm::SelectionChanged);
    connect(missedList_, &QTreeView::doubleClicked, this, &TMissedRemindersForm::EditBtnClick);

    const int choiceTop = missedList_->geometry().bottom() + 10;
    QLabel* againLabel = MakePlainLabel(QStringLiteral("&Remind me again in"), body);
    againLabel->adjustSize();
    remindAgainCB_ = new QComboBox(body);
    remindAgainCB_->setObjectName(QStringLiteral("RemindAgainCB"));
    // The entries keep the order of kRemindAgainChoices, so the combo box's index can go to Answer
    // as the choice without a lookup.
    for (const TReminderForm::RemindAgainChoice& choice : TReminderForm::kRemindAgainChoices)
        remindAgainCB_->addItem(QString::fromLatin1(choice.text));
    remindAgainCB_->setMaxVisibleItems(int(std::size(TReminderForm::kRemindAgainChoices)));
    const int comboHeight = remindAgainCB_->sizeHint().height();
    againLabel->move(kMargin, choiceTop + (comboHeight - againLabel->sizeHint().height()) / 2);
    remindAgainCB_->setGeometry(againLabel->geometry().right() + 8, choiceTop, 120, comboHeight);
    LabelField(againLabel, remindAgainCB_,
               QStringLiteral("When the reminders come again: for the selected ones after "
                              "Apply to Selected, for all still listed after Close"));

    applyBtn_ = new QPushButton(QStringLiteral("&Apply to Selected"), body);
    applyBtn_->setObjectName(QStringLiteral("ApplyBtn"));
    // Push buttons in a dialog are auto-default unless told otherwise, and would take Enter from
    // Close while they have the focus.
    applyBtn_->setAutoDefault(false);
    applyBtn_->setGeometry(kMargin + width - kApplyWidth, choiceTop, kApplyWidth,
                           std::max(comboHeight, kButtonSize.height()));
    applyBtn_->setAccessibleDescription(
        QStringLiteral("Answers the selected reminders as chosen and takes them off the list"));
    connect(applyBtn_, &QPushButton::clicked, this, &TMissedRemindersForm::ApplyBtnClick);

    auto* rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    const int ruleTop = applyBtn_->geometry().bottom() + 10;
    rule->setGeometry(kMargin, ruleTop, width, 2);
    CreateButtons(ruleTop + 10, width);

    // Has to follow CreateButtons, which creates editBtn_ and closeBtn_.
    setTabOrder(missedList_, remindAgainCB_);
    setTabOrder(remindAgainCB_, applyBtn_);
    setTabOrder(applyBtn_, editBtn_);
    setTabOrder(editBtn_, closeBtn_);
}

void TMissedRemindersForm::CreateButtons(int top, int width) {
    QWidget* body = Body();
    editBtn_ = new QPushButton(QStringLiteral("&Edit Task"), body);
    editBtn_->setObjectName(QStringLiteral("EditBtn"));
    editBtn_->setAutoDefault(false);
    editBtn_->setGeometry(QRect(QPoint(kMargin, top), kButtonSize));
    editBtn_->setAccessibleDescription(
        QStringLiteral("Opens the selected task in the task editor"));
    connect(editBtn_, &QPushButton::clicked, this, &TMissedRemindersForm::EditBtnClick);
    closeBtn_ = new QPushButton(QStringLiteral("Close"), body);
    closeBtn_->setObjectName(QStringLiteral("CloseBtn"));
    closeBtn_->setGeometry(QRect(QPoint(kMargin + width - kButtonSize.width(), top), kButtonSize));
    closeBtn_->setDefault(true);
    closeBtn_->setAccessibleDescription(
        QStringLiteral("Closes the list; every reminder still listed comes again as chosen"));
    connect(closeBtn_, &QPushButton::clicked, this, &TMissedRemindersForm::CloseBtnClick);
    resize(kFormWidth, HeaderHeight + top + kButtonSize.height() + kMargin + 2);
}

void TMissedRemindersForm::ShowMissed(const std::vector<TXMLToDoType>& tasks) {
    // exec() below runs an event loop, so a call can arrive while the list is open. It must not
    // replace the rows under the user's selection or start a second loop; the tasks passed then
    // are not added to the list.
    if (isVisible()) {
        BringForward();
        return;
    }
    rows_.SetTasks(tasks);
    if (rows_.Count() == 0)
        return;
    remindAgainCB_->setCurrentIndex(TReminderForm::kFiveMinutes);
    missedList_->selectionModel()->clear();
    // Making the first row current also selects it, so the selection is cleared afterwards: the
    // arrow keys start from the top, yet no row is chosen for Apply.
    missedList_->setCurrentIndex(rows_.index(0, 0));
    missedList_->selectionModel()->clearSelection();
    missedList_->scrollToTop();
    // The time shows whole; the subject takes the rest.
    missedList_->resizeColumnToContents(TMissedReminderList::DueColumn);
    SelectionChanged();
    ShowCount();
    // Returns after accept(), which comes when Close answers the rest or when the last row has
    // been applied or forgotten.
    exec();
}

void TMissedRemindersForm::PlayReminderSound(const std::vector<TXMLToDoType>& tasks) {
    // The search runs only while the window is hidden, so a new list gets its own sound only if
    // this is called before ShowMissed. If no task has a sound, listSound_ stays empty and nothing
    // plays.
    if (!isVisible()) {
        listSound_.clear();
        for (const TXMLToDoType& task : tasks) {
            listSound_ = TReminderForm::SoundOf(task);
            if (!listSound_.isEmpty())
                break;
        }
    }
    if (!listSound_.isEmpty())
        sound_.PlaySoundFile(listSound_);
}

void TMissedRemindersForm::ForgetTask(const TXMLToDoType& task) {
    rows_.ForgetTask(task);
    if (!isVisible())
        return;
    ShowCount();
    // With no rows left there is nothing to answer, so this goes straight to accept() and not
    // through CloseBtnClick.
    if (rows_.Count() == 0)
        accept();
}

void TMissedRemindersForm::FormShow() {
    missedList_->setFocus();
    TBaseForm::FormShow();
}

std::vector<int> TMissedRemindersForm::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : missedList_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

void TMissedRemindersForm::SelectionChanged() {
    // Apply takes one row or more, Edit exactly one: with three rows selected, Apply is on and
    // Edit is off.
    const std::size_t selected = missedList_->selectionModel()->selectedRows().size();
    applyBtn_->setEnabled(selected > 0);
    editBtn_->setEnabled(selected == 1);
}

void TMissedRemindersForm::ShowCount() {
    SetSubTitle(
        rows_.Count() == 1
            ? QStringLiteral("1 reminder came due while you were away")
            : QStringLiteral("%1 reminders came due while you were away").arg(rows_.Count()));
}

void TMissedRemindersForm::ApplyBtnClick() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Remembers the topmost answered row before Answer removes it. With rows 1 and 3 of five
    // answered, next is 1 and three rows remain, so the old row 2 becomes current. With rows 3 and
    // 4 answered, next is 3 and is capped below to 2, the new last row.
    const int next = std::min(*std::min_element(rows.begin(), rows.end()), rows_.Count() - 1);
    rows_.Answer(rows, remindAgainCB_->currentIndex(), Now());
    if (rows_.Count() == 0) {
        accept();
        return;
    }
    ShowCount();
    // The keyboard goes on where the answered rows were.
    missedList_->setCurrentIndex(rows_.index(std::min(next, rows_.Count() - 1), 0));
    missedList_->setFocus();
}

void TMissedRemindersForm::EditBtnClick() {
    const std::vector<int> rows = SelectedRows();
    // A double-click can leave several rows selected or none; then the current row counts. Without
    // a current row, row() is -1 and the check below ends the call.
    const int row = rows.size() == 1 ? rows.front() : missedList_->currentIndex().row();
    if (row < 0 || row >= rows_.Count())
        return;
    // Held as a task and not as a row number: ForgetTask may take rows off while the signal is
    // handled, so the loop below searches again and does nothing if the row is gone.
    const TXMLToDoType task = rows_.Task(row);
    emit editTaskRequested(task);
    // The editor may have removed nothing but changed the subject or time.
    for (int r = 0; r < rows_.Count(); ++r)
        if (rows_.Task(r) == task)
            rows_.Reread(r);
}

void TMissedRemindersForm::CloseBtnClick() {
    std::vector<int> all(std::size_t(rows_.Count()));
    for (int row = 0; row < rows_.Count(); ++row)
        all[std::size_t(row)] = row;
    rows_.Answer(all, remindAgainCB_->currentIndex(), Now());
    accept();
}

// Esc and closing the window answer as Close does.
void TMissedRemindersForm::reject() {
    // CloseBtnClick ends in accept(), so exec() reports Accepted for Esc as well.
    CloseBtnClick();
}

// Gives the clock's time as the count of days that Answer takes.
double TMissedRemindersForm::Now() const {
    return ValueForms::DaysFromDateTime(clock_.Now());
}
