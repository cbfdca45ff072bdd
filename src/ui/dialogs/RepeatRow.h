#pragma once

#include "data/RepeatChoice.h"

#include <QDate>
#include <QWidget>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// The task editor's "Repeat" row: how often the task comes again, on which
// days, until when, and what the next time counts from. Its days follow
// the editor's due date. A rule the row cannot show is described in words
// under "Custom" and kept as it is until the user chooses another repeat;
// a rule it shows is kept byte for byte while the row still means it.
// What a choice stands for as a rule is TRepeatChoice's business.
class TRepeatRow final : public QWidget {
    Q_OBJECT

public:
    explicit TRepeatRow(QWidget* parent = nullptr);

    // Shows `rule` (empty: never) of a task due on `due`.
    void Load(const QString& rule, bool fromFinished, QDate due);
    // The monthly and yearly days follow the due date, and so do the
    // weekdays of a weekly repeat until the user picks them.
    void SetDueDate(QDate due);
    void SetEarliestDate(QDate earliest);
    // The task no longer repeats; the row keeps the rest for a new choice.
    void SetNever();

    bool Repeats() const;
    // The rule to store (empty: none).
    QString Rule() const;
    bool FromFinished() const;

signals:
    // The user chose to repeat the task, which needs a due date for it.
    void repeatChosen();

private:
    QLayout* BuildFrequency();
    QWidget* BuildWeekdays();
    QLayout* BuildEnd();
    void ConnectHandlers();

    bool IsCustom() const;
    TRepeatFrequency Frequency() const;
    TRepeatChoice Choice() const;
    void ShowChoice(const TRepeatChoice& choice);
    void ShowWeekdays(const TWeekdays& weekdays);
    void ShowMonthlyDays(TMonthlyDay chosen);
    void ShowCustom(bool offered);
    void UpdateControls();

    void FrequencyChosen();
    void WeekdayClicked(QToolButton* day);

    QString loaded_;
    QDate due_;
    // The weekdays no longer follow the due date once the rule or the
    // user has picked them.
    bool weekdaysPicked_ = false;

    QComboBox* frequencyCB_ = nullptr;
    QLabel* everyLabel_ = nullptr;
    QSpinBox* intervalSE_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QWidget* noDetail_ = nullptr;
    QWidget* weekdaysPage_ = nullptr;
    std::array<QToolButton*, 7> weekdays_ = {}; // Monday first
    QWidget* monthlyPage_ = nullptr;
    QComboBox* monthlyCB_ = nullptr;
    QLabel* yearlyLabel_ = nullptr;
    QLabel* ruleLabel_ = nullptr;
    QComboBox* fromCB_ = nullptr;
    QLabel* endLabel_ = nullptr;
    QComboBox* endCB_ = nullptr;
    QStackedWidget* endDetail_ = nullptr;
    QWidget* noEndDetail_ = nullptr;
    QDateEdit* untilDTP_ = nullptr;
    QWidget* countPage_ = nullptr;
    QSpinBox* countSE_ = nullptr;
    QLabel* timesLabel_ = nullptr;
};
