// The "Sync" page's list of tabs: each tab's calendar, chosen from the ones
// found on the server or made there for the tab.
#include "data/DataFiles.h"
#include "sync/DavMakeCalendarJob.h"
#include "ui/dialogs/SyncPage.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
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
    return calendar.displayName.isEmpty() ? TSyncPage::NameFromAddress(calendar.url.toString())
                                          : calendar.displayName;
}

// In the order of their names, whatever order the server lists them in.
void SortByName(QList<TDavCalendarInfo>& calendars) {
    std::stable_sort(calendars.begin(), calendars.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(CalendarName(a), CalendarName(b)) < 0;
    });
}

} // namespace

QString TSyncPage::ListName(const QString& tabTitle) {
    return QStringLiteral("Calendar of the tab %1").arg(tabTitle);
}

QString TSyncPage::NameFromAddress(const QString& address) {
    const QUrl url(address);
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return address;
    const QString last = QUrl::fromPercentEncoding(parts.last().toUtf8());
    if (IsGeneratedName(last) && !url.host().isEmpty())
        return QStringLiteral("Calendar on %1").arg(url.host());
    return last;
}

QWidget* TSyncPage::CreateTabList() {
    auto* scroll = Named(new QScrollArea, "TabCalendarsArea");
    // The lists inside take the keyboard, one by one; the area only scrolls
    // to the one that has it.
    scroll->setFocusPolicy(Qt::NoFocus);
    NameControl(scroll, QStringLiteral("Calendars of the tabs"),
                QStringLiteral("The calendar each tab is synced with"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabList_ = new QWidget;
    tabList_->setObjectName(QStringLiteral("TabCalendars"));
    tabGrid_ = new QGridLayout(tabList_);
    tabGrid_->setContentsMargins(0, 0, 0, 0);
    tabGrid_->setVerticalSpacing(2);
    tabGrid_->setColumnStretch(1, 1);
    scroll->setWidget(tabList_);
    // The page's own background shows through, as around the other fields.
    scroll->viewport()->setAutoFillBackground(false);
    tabList_->setAutoFillBackground(false);
    tabArea_ = scroll;
    return scroll;
}

void TSyncPage::RebuildTabRows() {
    while (QLayoutItem* item = tabGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    const TXMLTabsType tabs = files_.Tasks().ToDoData().Tabs();
    rows_.resize(size_t(tabs.Count()));
    for (int i = 0; i < tabs.Count(); ++i) {
        const TXMLATabType tab = tabs.ATab(i);
        TTabRow& row = rows_[size_t(i)];
        row.calendar = StoredCalendar(tab);
        row.calendarName = StoredCalendarName(tab);
        // Made inside the list from the start: a box made apart and moved in
        // later opened its list away from itself on an X server.
        QLabel* title = MakePlainLabel(tab.Title(), tabList_);
        title->setWordWrap(true); // a long title leaves the box room
        row.choice = new QComboBox(tabList_);
        row.choice->setObjectName(QStringLiteral("TabCalendarCombo%1").arg(i));
        row.choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        row.choice->setMinimumContentsLength(8);
        // A title is the user's text: an ampersand in it is no mnemonic.
        NameChoiceList(row.choice, ListName(TabTitle(i)),
                       QStringLiteral("The calendar this tab is synced with"));
        row.choice->installEventFilter(this);
        tabGrid_->addWidget(title, i, 0);
        tabGrid_->addWidget(row.choice, i, 1);
        connect(row.choice, &QComboBox::activated, this,
                [this, index = size_t(i)] { ChoiceActivated(index); });
        FillChoices(row);
    }
    // At least one whole row shows, never a row cut in half.
    tabArea_->setMinimumHeight(rows_.empty() ? 0 : rows_.front().choice->sizeHint().height());
    OrderFocus();
}

// The lists are made at each showing, after the dialog's own buttons: the
// Tab key reaches them where they stand, between finding the calendars and
// removing the account.
void TSyncPage::OrderFocus() {
    setTabOrder(stop_, trust_);
    QWidget* previous = trust_;
    for (const TTabRow& row : rows_) {
        setTabOrder(previous, row.choice);
        previous = row.choice;
    }
    setTabOrder(previous, remove_);
}

bool TSyncPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* list = qobject_cast<QWidget*>(watched))
            static_cast<QScrollArea*>(tabArea_)->ensureWidgetVisible(list);
    }
    return QWidget::eventFilter(watched, event);
}

void TSyncPage::FillChoices(TTabRow& row) {
    QComboBox* box = row.choice;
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
    if (home_.isValid()) {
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

void TSyncPage::FillAllChoices() {
    for (TTabRow& row : rows_)
        FillChoices(row);
}

void TSyncPage::ChoiceActivated(size_t rowIndex) {
    TTabRow& row = rows_[rowIndex];
    QComboBox* box = row.choice;
    if (box->currentData(kNewCalendarRole).toBool())
        return MakeCalendar(rowIndex);
    const QString chosen = box->currentData(kAddressRole).toString();
    // The sync keeps one record a calendar: a second tab on it would take
    // the first tab's tasks for tasks removed here and remove them there.
    if (const int other = TabSyncedWith(chosen);
        !chosen.isEmpty() && other >= 0 && size_t(other) != rowIndex) {
        const QString name = box->currentText();
        FillChoices(row); // back to the tab's own choice
        return ShowMessage(
            QStringLiteral("The calendar \"%1\" is already synced with the tab \"%2\". "
                           "A calendar syncs with one tab; choose another, or a new one.")
                .arg(name, TabTitle(other)));
    }
    row.calendar = chosen;
    const TDavCalendarInfo* found = FoundCalendar(chosen);
    row.calendarName = found ? found->displayName : QString();
    box->setToolTip(row.calendar);
}

const TDavCalendarInfo* TSyncPage::FoundCalendar(const QString& address) const {
    if (address.isEmpty())
        return nullptr;
    const auto found = std::find_if(calendars_.begin(), calendars_.end(),
                                    [&](const auto& c) { return c.url.toString() == address; });
    return found == calendars_.end() ? nullptr : &*found;
}

// The server's names replace the ones kept, which may be older or missing.
void TSyncPage::TakeCalendars(QList<TDavCalendarInfo> calendars) {
    calendars_ = std::move(calendars);
    SortByName(calendars_);
    for (TTabRow& row : rows_) {
        if (const TDavCalendarInfo* found = FoundCalendar(row.calendar))
            row.calendarName = found->displayName;
    }
    FillAllChoices();
}

int TSyncPage::TabSyncedWith(const QString& calendar) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].calendar == calendar)
            return int(i);
    return -1;
}

QString TSyncPage::TabTitle(int tab) const {
    const QString title = files_.Tasks().ToDoData().Tabs().ATab(tab).Title();
    return title.isEmpty() ? QStringLiteral("Untitled tab") : title;
}

void TSyncPage::MakeCalendar(size_t rowIndex) {
    TTabRow& row = rows_[rowIndex];
    if (Busy() || !transport_) {
        FillChoices(row);
        return;
    }
    const QString title = files_.Tasks().ToDoData().Tabs().ATab(int(rowIndex)).Title();
    // The tab's colour is never painted, so the calendar takes the
    // server's own.
    auto* job = new TDavMakeCalendarJob(*transport_, home_, title, QString(), this);
    job_ = job;
    connect(job, &TDavJob::finished, this, [this, job, rowIndex, title] {
        job_ = nullptr;
        job->deleteLater();
        EndWork();
        TTabRow& made = rows_[rowIndex];
        if (job->Failed()) {
            FillChoices(made);
            return ShowMessage(job->Error().message);
        }
        made.calendar = job->Calendar().toString();
        made.calendarName = title;
        QList<TDavCalendarInfo> calendars = calendars_;
        calendars.append(TDavCalendarInfo{job->Calendar(), title, {}, false, {}, {}});
        TakeCalendars(std::move(calendars));
        ShowMessage(QStringLiteral("The calendar \"%1\" was made on the server.").arg(title));
    });
    SetBusy(QStringLiteral("Making the calendar \"%1\"...").arg(title));
    job->Start();
}
