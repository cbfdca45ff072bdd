#include "data/Recurrence.h"

#include <libical/ical.h>

namespace {

// Days go in as floating midnights: libical 3.0's iterator steps a DATE
// start by the hour and so gives its day again and again.
// A rule that yields nothing for this many steps (a 30 February every
// year) is taken to have ended, so a look for the next day always ends.
constexpr int kMaxSteps = 200000;

icaltimetype DayOf(QDate day) {
    icaltimetype time = icaltime_null_time();
    time.year = day.year();
    time.month = day.month();
    time.day = day.day();
    return time;
}

QDate DateOf(const icaltimetype& time) {
    return QDate(time.year, time.month, time.day);
}

// libical's iterator, freed however the look ends.
class TIterator {
public:
    TIterator(const icalrecurrencetype& rule, QDate start)
        : iterator_(icalrecur_iterator_new(rule, DayOf(start))) {}
    ~TIterator() {
        if (iterator_)
            icalrecur_iterator_free(iterator_);
    }
    TIterator(const TIterator&) = delete;
    TIterator& operator=(const TIterator&) = delete;

    // The next day of the series; none once it has ended.
    std::optional<QDate> Next() {
        if (!iterator_ || steps_++ >= kMaxSteps)
            return std::nullopt;
        const icaltimetype next = icalrecur_iterator_next(iterator_);
        if (icaltime_is_null_time(next))
            return std::nullopt;
        return DateOf(next);
    }

private:
    icalrecur_iterator* iterator_;
    int steps_ = 0;
};

// The series runs on days, so UNTIL lets its whole day in, whether it was
// written as a DATE or as a time on that day.
icalrecurrencetype WholeDayUntil(icalrecurrencetype rule) {
    if (icaltime_is_null_time(rule.until))
        return rule;
    icaltimetype until = icaltime_null_time();
    until.year = rule.until.year;
    until.month = rule.until.month;
    until.day = rule.until.day;
    until.hour = 23;
    until.minute = 59;
    until.second = 59;
    rule.until = until;
    return rule;
}

// libical reports bad rules through its error state; a rule it cannot read
// must never end the program.
void KeepLibicalErrorsNonFatal() {
    static const bool once = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)once;
}

} // namespace

TRecurrence::TRecurrence(QString text, const icalrecurrencetype& rule)
    : text_(std::move(text)), rule_(std::make_unique<icalrecurrencetype>(rule)) {}

TRecurrence::TRecurrence(const TRecurrence& other)
    : text_(other.text_), rule_(std::make_unique<icalrecurrencetype>(*other.rule_)) {}

TRecurrence& TRecurrence::operator=(const TRecurrence& other) {
    if (this != &other) {
        text_ = other.text_;
        rule_ = std::make_unique<icalrecurrencetype>(*other.rule_);
    }
    return *this;
}

TRecurrence::TRecurrence(TRecurrence&&) noexcept = default;
TRecurrence& TRecurrence::operator=(TRecurrence&&) noexcept = default;
TRecurrence::~TRecurrence() = default;

std::optional<TRecurrence> TRecurrence::Parse(const QString& rule) {
    KeepLibicalErrorsNonFatal();
    const QByteArray text = rule.trimmed().toUtf8();
    if (text.isEmpty())
        return std::nullopt;
    const icalerrorenum before = icalerrno;
    icalrecurrencetype parsed = icalrecurrencetype_from_string(text.constData());
    // A rule in another calendar system (RSCALE) is not run on Gregorian
    // days; its name is the one thing libical allocates for a rule.
    const bool otherCalendar = parsed.rscale != nullptr;
    if (otherCalendar) {
        icalmemory_free_buffer(parsed.rscale);
        parsed.rscale = nullptr;
    }
    const bool failed = parsed.freq == ICAL_NO_RECURRENCE || icalerrno != before || otherCalendar;
    icalerror_clear_errno();
    if (failed)
        return std::nullopt;
    return TRecurrence(rule.trimmed(), WholeDayUntil(parsed));
}

std::optional<int> TRecurrence::Count() const {
    return rule_->count > 0 ? std::optional(rule_->count) : std::nullopt;
}

std::optional<QDate> TRecurrence::Until() const {
    return icaltime_is_null_time(rule_->until) ? std::nullopt : std::optional(DateOf(rule_->until));
}

std::optional<TRecurrence::TNext> TRecurrence::NextAfter(QDate start, QDate after) const {
    return FirstWhere(start, [after](QDate day) { return day > after; });
}

std::optional<TRecurrence::TNext>
TRecurrence::FirstWhere(QDate start, const std::function<bool(QDate)>& wanted) const {
    TIterator iterator(*rule_, start);
    int passed = 0;
    while (const std::optional<QDate> day = iterator.Next()) {
        if (wanted(*day))
            return TNext{*day, passed};
        ++passed;
    }
    return std::nullopt;
}

std::vector<QDate> TRecurrence::Occurrences(QDate start, int limit) const {
    std::vector<QDate> days;
    TIterator iterator(*rule_, start);
    while (int(days.size()) < limit) {
        const std::optional<QDate> day = iterator.Next();
        if (!day)
            break;
        days.push_back(*day);
    }
    return days;
}

std::optional<QString> TRecurrence::WithCountUsed(int used) const {
    const std::optional<int> count = Count();
    if (!count)
        return text_;
    if (*count - used < 1)
        return std::nullopt;
    // Only the COUNT part changes: the rest stays as the user or another
    // program wrote it.
    QStringList parts = text_.split(QLatin1Char(';'));
    for (QString& part : parts) {
        if (part.section(QLatin1Char('='), 0, 0)
                .trimmed()
                .compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0)
            part = QStringLiteral("COUNT=%1").arg(*count - used);
    }
    return parts.join(QLatin1Char(';'));
}
