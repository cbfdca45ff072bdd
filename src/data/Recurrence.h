#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct icalrecurrencetype;

// A repeat rule: an RFC 5545 recurrence rule ("FREQ=WEEKLY;BYDAY=MO")
// run on whole days. The occurrences come from libical's recurrence
// iterator; this class only feeds it days and reads its answers.
//
// The series starts on `start`. libical counts the start as the first
// occurrence only when the rule falls on it (monthly on the 15th from 1
// January begins on 15 January), and so does COUNT.
class TRecurrence final {
public:
    // None for text that libical cannot read as a rule, and for a rule of
    // another calendar system (RSCALE).
    static std::optional<TRecurrence> Parse(const QString& rule);

    TRecurrence(const TRecurrence& other);
    TRecurrence& operator=(const TRecurrence& other);
    TRecurrence(TRecurrence&&) noexcept;
    TRecurrence& operator=(TRecurrence&&) noexcept;
    ~TRecurrence();

    // The rule as it was given.
    const QString& Text() const { return text_; }
    const icalrecurrencetype& Rule() const { return *rule_; }

    // The rule ends after this many occurrences; none when no COUNT.
    std::optional<int> Count() const;
    // The last day the rule may fall on; none when no UNTIL.
    std::optional<QDate> Until() const;

    struct TNext {
        QDate day;
        // How many occurrences from `start` lie before `day`, `start`
        // included: what a COUNT is used up by when the series moves there.
        int passed = 0;
    };
    // The first occurrence after `after` of the series that starts on
    // `start`; none when the rule has ended by then (COUNT used up, UNTIL
    // passed) or gives no day within the years libical can count.
    std::optional<TNext> NextAfter(QDate start, QDate after) const;
    // The first occurrence of the series that starts on `start` for which
    // `wanted` holds, in one walk along the series; none when it ends first.
    std::optional<TNext> FirstWhere(QDate start, const std::function<bool(QDate)>& wanted) const;

    // The first `limit` occurrences of the series that starts on `start`.
    std::vector<QDate> Occurrences(QDate start, int limit) const;

    // The same rule with its COUNT lowered by `used`, for a series whose
    // start moves `used` occurrences on; none when that leaves no
    // occurrence. A rule without COUNT comes back as it is.
    std::optional<QString> WithCountUsed(int used) const;

private:
    TRecurrence(QString text, const icalrecurrencetype& rule);

    QString text_;
    std::unique_ptr<icalrecurrencetype> rule_;
};
