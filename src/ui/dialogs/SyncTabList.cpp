#include "ui/dialogs/SyncTabList.h"

#include "widgets/AccessibleNames.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>

namespace {

constexpr int kAddressRole = Qt::UserRole;
constexpr int kNewCalendarRole = Qt::UserRole + 1;

// A name a program made up for a calendar's address, such as the UUID
// Tasklume gives the calendars it makes: no one reads it.
bool IsGeneratedName(const QString& part) {
    if (!QUuid::fromString(part).isNull())
        return true;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f-]{16,}$"));
    return hex.match(part).hasMatch();
}

QString CalendarName(const TDavCalendarInfo& calendar) {
    return calendar.displayName.isEmpty() ? TSyncTabList::NameFromAddress(calendar.url.toString())
                                          : calendar.displayName;
}

// In the order of their names, whatever order the server lists them in.
void SortByName(QList<TDavCalendarInfo>& calendars) {
    std::stable_sort(calendars.begin(), calendars.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(CalendarName(a), CalendarName(b)) < 0;
    });
}

} // namespace

QString TSyncTabList::ListName(const QString& tabTitle) {
    return QStringLiteral("Calendar of the tab %1").arg(tabTitle);
}

QString TSyncTabList::NameFromAddress(const QString& address) {
    const QUrl url(address);
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return address;
    const QString last = QUrl::fromPercentEncoding(parts.last().toUtf8());
    if (IsGeneratedName(last) && !url.host().isEmpty())
        return QStringLiteral("Calendar on %1").arg(url.host());
    return last;
}

TSyncTabList::TSyncTabList(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("TabCalendarsArea"));
    // The lists inside take the keyboard, one by one; the area only scrolls
    // to the one that has it.
    setFocusPolicy(Qt::NoFocus);
    NameControl(this, QStringLiteral("Calendars of the tabs"),
                QStringLiteral("The calendar each tab is synced with"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsWidget_ = new QWidget;
    rowsWidget_->setObjectName(QStringLiteral("TabCalendars"));
    grid_ = new QGridLayout(rowsWidget_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setVerticalSpacing(2);
    grid_->setColumnStretch(1, 1);
    setWidget(rowsWidget_);
    // The page's own background shows through, as around the other fields.
    viewport()->setAutoFillBackground(false);
    rowsWidget_->setAutoFillBackground(false);
}

void TSyncTabList::SetTabs(std::vector<TTabCalendar> tabs) {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_ = std::move(tabs);
    choices_.clear();
    calendars_.clear();
    offerNew_ = false;
    waitingForNew_ = -1;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int at = int(i);
        // Made inside the list from the start: a box made apart and moved in
        // later opened its list away from itself on an X server.
        QLabel* title = MakePlainLabel(rows_[i].title, rowsWidget_);
        title->setWordWrap(true); // a long title leaves the box room
        auto* choice = new QComboBox(rowsWidget_);
        choice->setObjectName(QStringLiteral("TabCalendarCombo%1").arg(at));
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(8);
        // A title is the user's text: an ampersand in it is no mnemonic.
        NameChoiceList(choice, ListName(TabTitle(i)),
                       QStringLiteral("The calendar this tab is synced with"));
        choice->installEventFilter(this);
        grid_->addWidget(title, at, 0);
        grid_->addWidget(choice, at, 1);
        connect(choice, &QComboBox::activated, this, [this, i] { ChoiceActivated(i); });
        choices_.push_back(choice);
        FillChoices(i);
    }
    // At least one whole row shows, never a row cut in half.
    setMinimumHeight(choices_.empty() ? 0 : choices_.front()->sizeHint().height());
}

void TSyncTabList::SetCalendars(QList<TDavCalendarInfo> calendars, bool offerNew) {
    calendars_ = std::move(calendars);
    offerNew_ = offerNew;
    SortByName(calendars_);
    for (TTabCalendar& row : rows_) {
        if (const TDavCalendarInfo* found = FoundCalendar(row.calendar))
            row.calendarName = found->displayName;
    }
    FillAllChoices();
}

void TSyncTabList::UnsyncAll() {
    for (TTabCalendar& row : rows_) {
        row.calendar.clear();
        row.calendarName.clear();
    }
    SetCalendars({}, false);
}

void TSyncTabList::NewCalendarMade(const TDavCalendarInfo& calendar) {
    if (waitingForNew_ < 0)
        return;
    TTabCalendar& row = rows_[size_t(waitingForNew_)];
    waitingForNew_ = -1;
    row.calendar = calendar.url.toString();
    row.calendarName = calendar.displayName;
    QList<TDavCalendarInfo> calendars = calendars_;
    calendars.append(calendar);
    SetCalendars(std::move(calendars), offerNew_);
}

void TSyncTabList::NewCalendarNotMade() {
    if (waitingForNew_ >= 0)
        FillChoices(size_t(waitingForNew_)); // back to the tab's own choice
    waitingForNew_ = -1;
}

void TSyncTabList::SetChoicesEnabled(bool enabled) {
    for (QComboBox* choice : choices_)
        choice->setEnabled(enabled);
}

bool TSyncTabList::FocusFirstChoice() {
    if (choices_.empty())
        return false;
    choices_.front()->setFocus(Qt::OtherFocusReason);
    return true;
}

// The lists are made at each showing, after the dialog's own buttons: the
// Tab key reaches them where they stand in the page.
void TSyncTabList::OrderFocusBetween(QWidget* previous, QWidget* next) {
    for (QComboBox* choice : choices_) {
        setTabOrder(previous, choice);
        previous = choice;
    }
    setTabOrder(previous, next);
}

bool TSyncTabList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* list = qobject_cast<QWidget*>(watched))
            ensureWidgetVisible(list);
    }
    return QScrollArea::eventFilter(watched, event);
}

void TSyncTabList::FillChoices(size_t rowIndex) {
    const TTabCalendar& row = rows_[rowIndex];
    QComboBox* box = choices_[rowIndex];
    box->clear();
    box->addItem(kNotSynced, QString());
    bool listed = row.calendar.isEmpty();
    for (const TDavCalendarInfo& calendar : std::as_const(calendars_)) {
        const QString address = calendar.url.toString();
        box->addItem(CalendarName(calendar), address);
        box->setItemData(box->count() - 1, address, Qt::ToolTipRole);
        listed = listed || address == row.calendar;
    }
    // The tab's calendar before the server has been asked, or one it no
    // longer lists: kept until the user chooses another.
    if (!listed) {
        box->addItem(row.calendarName.isEmpty() ? NameFromAddress(row.calendar) : row.calendarName,
                     row.calendar);
        box->setItemData(box->count() - 1, row.calendar, Qt::ToolTipRole);
    }
    if (offerNew_) {
        box->addItem(kNewCalendar, QString());
        box->setItemData(box->count() - 1, true, kNewCalendarRole);
    }
    for (int i = 0; i < box->count(); ++i) {
        if (!box->itemData(i, kNewCalendarRole).toBool() &&
            box->itemData(i, kAddressRole).toString() == row.calendar)
            box->setCurrentIndex(i);
    }
    box->setToolTip(row.calendar);
}

void TSyncTabList::FillAllChoices() {
    for (size_t i = 0; i < rows_.size(); ++i)
        FillChoices(i);
}

void TSyncTabList::ChoiceActivated(size_t rowIndex) {
    TTabCalendar& row = rows_[rowIndex];
    QComboBox* box = choices_[rowIndex];
    if (box->currentData(kNewCalendarRole).toBool()) {
        waitingForNew_ = int(rowIndex);
        return emit newCalendarChosen(row.title);
    }
    const QString chosen = box->currentData(kAddressRole).toString();
    // The sync keeps one record a calendar: a second tab on it would take
    // the first tab's tasks for tasks removed here and remove them there.
    if (const int other = TabSyncedWith(chosen);
        !chosen.isEmpty() && other >= 0 && size_t(other) != rowIndex) {
        const QString name = box->currentText();
        FillChoices(rowIndex); // back to the tab's own choice
        return emit choiceRefused(
            QStringLiteral("The calendar \"%1\" is already synced with the tab \"%2\". "
                           "A calendar syncs with one tab; choose another, or a new one.")
                .arg(name, TabTitle(size_t(other))));
    }
    row.calendar = chosen;
    const TDavCalendarInfo* found = FoundCalendar(chosen);
    row.calendarName = found ? found->displayName : QString();
    box->setToolTip(row.calendar);
}

const TDavCalendarInfo* TSyncTabList::FoundCalendar(const QString& address) const {
    if (address.isEmpty())
        return nullptr;
    const auto found = std::find_if(calendars_.begin(), calendars_.end(),
                                    [&](const auto& c) { return c.url.toString() == address; });
    return found == calendars_.end() ? nullptr : &*found;
}

int TSyncTabList::TabSyncedWith(const QString& calendar) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].calendar == calendar)
            return int(i);
    return -1;
}

QString TSyncTabList::TabTitle(size_t row) const {
    const QString title = rows_[row].title;
    return title.isEmpty() ? QStringLiteral("Untitled tab") : title;
}
