/*
 * Turns a stored repeat rule into controls and the controls back into a rule. Load reads the rule
 * into a choice and shows it, and Rule builds the result from Choice, except that a rule the
 * controls cannot express appears as the Custom entry and comes back unchanged. UpdateControls
 * works out what is visible and runs whenever the frequency, interval, end or count changes. The
 * due date in due_ decides the default weekday and the monthly and yearly texts, so Load or
 * SetDueDate has to supply it before the row is used.
 */
#include "ui/dialogs/RepeatRow.h"

#include "data/RepeatWords.h"
#include "widgets/AccessibleNames.h"
#include "widgets/ObjectNames.h"
#include "widgets/PlainLabel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

namespace {

// The frequency list's entry for a rule the row cannot show.
constexpr int kCustom = -1;
// Offered in the "After" box while the rule shown does not end by a count.
constexpr int kDefaultCount = 10;

// The position is stored as the entry's data and cast to TRepeatFrequency, so the order must match
// the values of that enum.
const char* const kFrequencies[] = {"Never", "Daily", "Weekly", "Monthly", "Yearly"};
// Here the list position itself is cast to TRepeatEnd, so an entry put in between would change
// what the later ones mean.
const char* const kEnds[] = {"Never", "On date", "After"};

QString UnitText(TRepeatFrequency frequency, int interval) {
    const bool one = interval == 1;
    switch (frequency) {
    case TRepeatFrequency::Daily:
        return one ? QStringLiteral("day") : QStringLiteral("days");
    case TRepeatFrequency::Weekly:
        return one ? QStringLiteral("week") : QStringLiteral("weeks");
    case TRepeatFrequency::Monthly:
        return one ? QStringLiteral("month") : QStringLiteral("months");
    case TRepeatFrequency::Yearly:
        return one ? QStringLiteral("year") : QStringLiteral("years");
    case TRepeatFrequency::Never:
        break;
    }
    return {};
}

// Controls that come and go with the choice keep their place, so that
// the dialog does not jump while the user picks.
template <class Widget> Widget* KeepsItsPlace(Widget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

QString FirstLetterUp(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The week as the user's locale lays it out: Monday = 1 to Sunday = 7, from
// the locale's first day.
std::array<int, 7> WeekInLocaleOrder() {
    std::array<int, 7> days = {};
    // With Sunday first, `first` is 7 and the result is 7, 1, 2, 3, 4, 5, 6; taking 1 off before
    // the remainder and adding it after keeps the days within 1 to 7.
    const int first = QLocale().firstDayOfWeek();
    for (int i = 0; i < 7; ++i)
        days[size_t(i)] = (first - 1 + i) % 7 + 1;
    return days;
}

} // namespace

TRepeatRow::TRepeatRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RepeatRow"));
    // Built in the order Tab goes through the row.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    QLabel* repeatLabel = MakePlainLabel(QStringLiteral("&Repeat:"));
    grid->addWidget(repeatLabel, 0, 0);
    grid->addLayout(BuildFrequency(), 0, 1);
    LabelField(repeatLabel, frequencyCB_, QStringLiteral("How often the task comes again"));

    // UpdateControls picks one page of this stack to suit the frequency; noDetail_ is the empty
    // page for Never and Daily.
    detail_ = KeepsItsPlace(Named(new QStackedWidget, "RepeatDetail"));
    noDetail_ = new QWidget;
    detail_->addWidget(noDetail_);
    weekdaysPage_ = BuildWeekdays();
    detail_->addWidget(weekdaysPage_);
    monthlyCB_ = Named(new QComboBox, "RepeatMonthlyCB");
    monthlyCB_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    NameChoiceList(monthlyCB_, QStringLiteral("Day of the month"),
                   QStringLiteral("Which day of the month the task comes on, from the due date"));
    monthlyPage_ = new QWidget;
    auto* monthlyLayout = new QHBoxLayout(monthlyPage_);
    monthlyLayout->setContentsMargins(0, 0, 0, 0);
    monthlyLayout->addWidget(monthlyCB_);
    monthlyLayout->addStretch();
    detail_->addWidget(monthlyPage_);
    yearlyLabel_ = Named(MakePlainLabel(QString()), "RepeatYearlyLabel");
    detail_->addWidget(yearlyLabel_);
    ruleLabel_ = Named(MakePlainLabel(QString()), "RepeatRuleLabel");
    ruleLabel_->setWordWrap(true);
    detail_->addWidget(ruleLabel_);
    grid->addWidget(detail_, 1, 1);

    fromCB_ = KeepsItsPlace(Named(new QComboBox, "RepeatFromCB"));
    fromCB_->addItem(QStringLiteral("from the due date"));
    fromCB_->addItem(QStringLiteral("from when it is finished"));
    NameChoiceList(fromCB_, QStringLiteral("Repeat from"),
                   QStringLiteral("Whether the next time counts from the due date or from the "
                                  "day the task is finished"));
    auto* from = new QHBoxLayout;
    from->addWidget(fromCB_);
    from->addStretch();
    grid->addLayout(from, 2, 1);

    endLabel_ = KeepsItsPlace(MakePlainLabel(QStringLiteral("En&ds:")));
    grid->addWidget(endLabel_, 3, 0);
    grid->addLayout(BuildEnd(), 3, 1);
    LabelField(endLabel_, endCB_, QStringLiteral("Whether and when the task stops repeating"));
    grid->setColumnStretch(1, 1);

    // Connected only now, because filling a combo box already changes its current index, and
    // UpdateControls touches controls from all the parts built above. The direct call then sets
    // the first state.
    ConnectHandlers();
    UpdateControls();
}

QLayout* TRepeatRow::BuildFrequency() {
    frequencyCB_ = Named(new QComboBox, "RepeatCB");
    for (int frequency = 0; frequency < int(std::size(kFrequencies)); ++frequency)
        frequencyCB_->addItem(QLatin1String(kFrequencies[frequency]), frequency);
    everyLabel_ = KeepsItsPlace(MakePlainLabel(QStringLiteral("e&very")));
    intervalSE_ = KeepsItsPlace(Named(new QSpinBox, "RepeatIntervalSE"));
    intervalSE_->setRange(1, kMaxRepeatInterval);
    everyLabel_->setBuddy(intervalSE_);
    NameControl(intervalSE_, QStringLiteral("Repeat every"),
                QStringLiteral("How many days, weeks, months or years lie between two times"));
    unitLabel_ = KeepsItsPlace(Named(MakePlainLabel(QStringLiteral("months")), "RepeatUnitLabel"));
    // The widest unit, so that the row does not move as the unit changes.
    unitLabel_->setMinimumWidth(unitLabel_->sizeHint().width());

    auto* layout = new QHBoxLayout;
    layout->setSpacing(6);
    layout->addWidget(frequencyCB_);
    layout->addSpacing(6);
    layout->addWidget(everyLabel_);
    layout->addWidget(intervalSE_);
    layout->addWidget(unitLabel_);
    layout->addStretch();
    return layout;
}

QWidget* TRepeatRow::BuildWeekdays() {
    auto* page = Named(new QWidget, "RepeatWeekdays");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QLocale locale;
    for (const int day : WeekInLocaleOrder()) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("RepeatDay%1").arg(day));
        button->setText(locale.dayName(day, QLocale::ShortFormat));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        const QString name = locale.dayName(day, QLocale::LongFormat);
        button->setToolTip(name);
        NameControl(button, name, QStringLiteral("Whether the task comes on %1").arg(name));
        // The buttons appear in locale order but are stored with Monday at 0 and Sunday at 6,
        // which is how ShowWeekdays and Choice index them.
        weekdays_[size_t(day - 1)] = button;
        layout->addWidget(button);
    }
    layout->addStretch();
    return page;
}

QLayout* TRepeatRow::BuildEnd() {
    endCB_ = KeepsItsPlace(Named(new QComboBox, "RepeatEndCB"));
    for (const char* end : kEnds)
        endCB_->addItem(QLatin1String(end));

    endDetail_ = KeepsItsPlace(Named(new QStackedWidget, "RepeatEndDetail"));
    noEndDetail_ = new QWidget;
    endDetail_->addWidget(noEndDetail_);
    untilDTP_ = Named(new QDateEdit, "RepeatUntilDTP");
    untilDTP_->setCalendarPopup(true);
    NameControl(untilDTP_, QStringLiteral("End date"),
                QStringLiteral("The last day the task may come on"));
    endDetail_->addWidget(untilDTP_);
    countPage_ = new QWidget;
    countSE_ = Named(new QSpinBox, "RepeatCountSE");
    countSE_->setRange(1, kMaxRepeatCount);
    NameControl(countSE_, QStringLiteral("Times"),
                QStringLiteral("How many times the task comes, this time included"));
    timesLabel_ = Named(MakePlainLabel(QStringLiteral("times")), "RepeatTimesLabel");
    auto* count = new QHBoxLayout(countPage_);
    count->setContentsMargins(0, 0, 0, 0);
    count->setSpacing(6);
    count->addWidget(countSE_);
    count->addWidget(timesLabel_);
    count->addStretch();
    endDetail_->addWidget(countPage_);

    auto* layout = new QHBoxLayout;
    layout->addWidget(endCB_);
    layout->addSpacing(6);
    layout->addWidget(endDetail_);
    layout->addStretch();
    return layout;
}

void TRepeatRow::ConnectHandlers() {
    connect(frequencyCB_, &QComboBox::currentIndexChanged, this, &TRepeatRow::UpdateControls);
    // Only the user's choice asks for a due date; loading shows what is.
    connect(frequencyCB_, &QComboBox::activated, this, &TRepeatRow::FrequencyChosen);
    connect(intervalSE_, &QSpinBox::valueChanged, this, &TRepeatRow::UpdateControls);
    connect(endCB_, &QComboBox::currentIndexChanged, this, &TRepeatRow::UpdateControls);
    connect(countSE_, &QSpinBox::valueChanged, this, &TRepeatRow::UpdateControls);
    // setChecked sends toggled but not clicked, so ShowWeekdays can tick days without their
    // counting as the user's pick.
    for (QToolButton* day : weekdays_)
        connect(day, &QToolButton::clicked, this, [this, day] { WeekdayClicked(day); });
}

// ---------------------------------------------------------------------------
// Showing a rule

void TRepeatRow::Load(const QString& rule, bool fromFinished, QDate due) {
    // Both fields are set first: ShowCustom words loaded_, and ShowChoice takes the weekday, the
    // monthly days and the default end date from due_.
    loaded_ = rule;
    due_ = due;
    const TRepeatReading reading = ReadRepeat(rule, due);
    // The days of a weekly rule count as picked, so SetDueDate leaves them alone. After another
    // rule the ticks follow the due date until the user clicks a day.
    weekdaysPicked_ = reading.choice.frequency == TRepeatFrequency::Weekly;
    // This comes before the frequency is selected below, since findData finds Custom only while it
    // is in the list.
    ShowCustom(!reading.exact);
    ShowChoice(reading.choice);
    yearlyLabel_->setText(YearlyDayText(due, QLocale()));
    fromCB_->setCurrentIndex(fromFinished ? 1 : 0);
    frequencyCB_->setCurrentIndex(reading.exact
                                      ? frequencyCB_->findData(int(reading.choice.frequency))
                                      : frequencyCB_->findData(kCustom));
    UpdateControls();
}

// Controls the choice does not use get a starting value for when the user turns to them: the due
// date's weekday, an end one month after the due date and 10 times. From 31 January, addMonths(1)
// gives the last day of February.
void TRepeatRow::ShowChoice(const TRepeatChoice& choice) {
    intervalSE_->setValue(choice.interval);
    ShowWeekdays(choice.frequency == TRepeatFrequency::Weekly ? choice.weekdays : TWeekdays{});
    ShowMonthlyDays(choice.monthlyDay);
    endCB_->setCurrentIndex(int(choice.end));
    untilDTP_->setDate(choice.end == TRepeatEnd::OnDate ? choice.until : due_.addMonths(1));
    countSE_->setValue(choice.end == TRepeatEnd::AfterCount ? choice.count : kDefaultCount);
}

// No day ticked stands for the due date's weekday.
void TRepeatRow::ShowWeekdays(const TWeekdays& weekdays) {
    // With no day given and a due date on a Wednesday, dayOfWeek is 3 and only index 2 is ticked.
    // An invalid due date has dayOfWeek 0, which matches no button.
    const bool none = std::none_of(weekdays.begin(), weekdays.end(), [](bool on) { return on; });
    for (size_t day = 0; day < weekdays_.size(); ++day)
        weekdays_[day]->setChecked(none ? int(day) + 1 == due_.dayOfWeek() : weekdays[day]);
}

// Rebuilds the list, since the days offered and their texts both depend on the due date. The
// wanted day may not be among them, so NearestMonthlyDay maps it first; a failed lookup would
// leave nothing selected.
void TRepeatRow::ShowMonthlyDays(TMonthlyDay chosen) {
    const QLocale locale;
    monthlyCB_->clear();
    for (const TMonthlyDay day : MonthlyDaysOf(due_))
        monthlyCB_->addItem(MonthlyDayText(day, due_, locale), int(day));
    monthlyCB_->setCurrentIndex(monthlyCB_->findData(int(NearestMonthlyDay(chosen, due_))));
}

// The "Custom" entry is there while the loaded rule is one the row cannot
// show; choosing it again after another entry keeps that rule.
void TRepeatRow::ShowCustom(bool offered) {
    // `custom` is a list position, where -1 means not found, while kCustom is the entry's data.
    // Testing the position keeps the entry from being added twice when one custom rule is loaded
    // after another.
    const int custom = frequencyCB_->findData(kCustom);
    if (offered && custom < 0)
        frequencyCB_->addItem(QStringLiteral("Custom"), kCustom);
    if (!offered && custom >= 0)
        frequencyCB_->removeItem(custom);
    ruleLabel_->setText(offered ? FirstLetterUp(RepeatSentence(loaded_, QLocale())) : QString());
}

void TRepeatRow::SetDueDate(QDate due) {
    // Read before ShowMonthlyDays clears the list. Until the first Load the list is empty, and
    // SameDay is used.
    const TMonthlyDay monthly = monthlyCB_->currentIndex() >= 0
                                    ? TMonthlyDay(monthlyCB_->currentData().toInt())
                                    : TMonthlyDay::SameDay;
    due_ = due;
    // A weekday nobody picked moves with the date: when a due date goes from Wednesday to Friday,
    // so does the tick.
    if (!weekdaysPicked_)
        ShowWeekdays({});
    ShowMonthlyDays(monthly);
    yearlyLabel_->setText(YearlyDayText(due, QLocale()));
}

void TRepeatRow::SetEarliestDate(QDate earliest) {
    // If the date shown is earlier than this, the control moves it up to the new minimum.
    untilDTP_->setMinimumDate(earliest);
}

void TRepeatRow::SetNever() {
    // Changing the index runs UpdateControls but does not send activated, so repeatChosen is not
    // emitted. The interval and end keep their values in the hidden controls.
    frequencyCB_->setCurrentIndex(frequencyCB_->findData(int(TRepeatFrequency::Never)));
}

void TRepeatRow::UpdateControls() {
    const bool custom = IsCustom();
    const TRepeatFrequency frequency = Frequency();
    // There are three states: Never hides all that follows the frequency list, a custom rule shows
    // its sentence and the "from" choice, and the four periods show the interval and end as well.
    // Frequency gives Never for a custom rule, so IsCustom has to be asked separately.
    const bool periodic = !custom && frequency != TRepeatFrequency::Never;
    for (QWidget* control : {static_cast<QWidget*>(everyLabel_), static_cast<QWidget*>(intervalSE_),
                             static_cast<QWidget*>(unitLabel_), static_cast<QWidget*>(endLabel_),
                             static_cast<QWidget*>(endCB_), static_cast<QWidget*>(endDetail_)})
        control->setVisible(periodic);
    detail_->setVisible(Repeats());
    fromCB_->setVisible(Repeats());
    unitLabel_->setText(UnitText(frequency, intervalSE_->value()));
    timesLabel_->setText(countSE_->value() == 1 ? QStringLiteral("time") : QStringLiteral("times"));

    QWidget* detail = noDetail_;
    if (custom)
        detail = ruleLabel_;
    else if (frequency == TRepeatFrequency::Weekly)
        detail = weekdaysPage_;
    else if (frequency == TRepeatFrequency::Monthly)
        detail = monthlyPage_;
    else if (frequency == TRepeatFrequency::Yearly)
        detail = yearlyLabel_;
    detail_->setCurrentWidget(detail);

    QWidget* end = noEndDetail_;
    if (endCB_->currentIndex() == int(TRepeatEnd::OnDate))
        end = untilDTP_;
    else if (endCB_->currentIndex() == int(TRepeatEnd::AfterCount))
        end = countPage_;
    endDetail_->setCurrentWidget(end);
}

// ---------------------------------------------------------------------------
// The user's choices

void TRepeatRow::FrequencyChosen() {
    // Custom counts as repeating here. The signal goes out first, so that the update also covers
    // what a directly connected receiver changed in the row.
    if (Repeats())
        emit repeatChosen();
    UpdateControls();
}

// A weekly repeat comes on one day at least: the last day stays ticked.
void TRepeatRow::WeekdayClicked(QToolButton* day) {
    weekdaysPicked_ = true;
    // The click has already toggled the button, so no tick left means `day` was the last one.
    // setChecked sends no clicked and does not lead back here.
    if (std::none_of(weekdays_.begin(), weekdays_.end(),
                     [](const QToolButton* each) { return each->isChecked(); }))
        day->setChecked(true);
}

// ---------------------------------------------------------------------------
// What the row holds

bool TRepeatRow::IsCustom() const {
    return frequencyCB_->currentData().toInt() == kCustom;
}

TRepeatFrequency TRepeatRow::Frequency() const {
    // kCustom must not reach the cast, so a custom rule reads as Never; Repeats tells the two
    // apart.
    return IsCustom() ? TRepeatFrequency::Never
                      : TRepeatFrequency(frequencyCB_->currentData().toInt());
}

bool TRepeatRow::Repeats() const {
    return IsCustom() || Frequency() != TRepeatFrequency::Never;
}

// Hidden controls are read too: a daily choice still carries weekdays and a count, so its reader
// has to go by frequency and end. For a custom rule the frequency would be Never, which is why
// Rule returns before calling this.
TRepeatChoice TRepeatRow::Choice() const {
    TRepeatChoice choice;
    choice.frequency = Frequency();
    choice.interval = intervalSE_->value();
    for (size_t day = 0; day < weekdays_.size(); ++day)
        choice.weekdays[day] = weekdays_[day]->isChecked();
    choice.monthlyDay = TMonthlyDay(monthlyCB_->currentData().toInt());
    choice.end = TRepeatEnd(endCB_->currentIndex());
    choice.until = untilDTP_->date();
    choice.count = countSE_->value();
    return choice;
}

QString TRepeatRow::Rule() const {
    // The text goes back exactly as loaded, so a custom rule loses nothing that the row cannot
    // show.
    if (IsCustom())
        return loaded_;
    return RuleToStore(loaded_, Choice(), due_);
}

bool TRepeatRow::FromFinished() const {
    return fromCB_->currentIndex() == 1;
}
