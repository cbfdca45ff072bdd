#include "sync/FieldMerge.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

namespace {

using TChange = void (*)(TTaskValues&);

TTaskValues Base() {
    TTaskValues values;
    values.subject = QStringLiteral("Call Anna");
    values.category = QStringLiteral("Work");
    values.due = QDate(2024, 3, 10);
    values.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=SU");
    values.reminder.at = Utc("2024-03-10T09:00:00Z");
    return values;
}

TTaskValues Changed(TChange change) {
    TTaskValues values = Base();
    if (change)
        change(values);
    return values;
}

void Unchanged(TTaskValues&) {}
void SubjectBen(TTaskValues& v) {
    v.subject = QStringLiteral("Call Ben");
}
void SubjectCarl(TTaskValues& v) {
    v.subject = QStringLiteral("Call Carl");
}
void Finished(TTaskValues& v) {
    v.finished = true;
}
void NoDue(TTaskValues& v) {
    v.due.reset();
}
void Snoozed(TTaskValues& v) {
    v.reminder.at = Utc("2024-03-10T09:05:00Z");
}
void Dismissed(TTaskValues& v) {
    v.reminder.at.reset();
}
void DismissedWithOtherSound(TTaskValues& v) {
    v.reminder.at.reset();
    v.reminder.useSound = true;
    v.reminder.sound = QStringLiteral("/other.wav");
}
// An occurrence finished: the task moves to the next one.
void NextOccurrence(TTaskValues& v) {
    v.due = QDate(2024, 3, 17);
}
void OnSundaysAndWednesdays(TTaskValues& v) {
    v.repeat = QStringLiteral("FREQ=WEEKLY;BYDAY=SU,WE");
}
void NextOccurrenceOnSundaysAndWednesdays(TTaskValues& v) {
    NextOccurrence(v);
    OnSundaysAndWednesdays(v);
}
void SubjectBenAndFinished(TTaskValues& v) {
    SubjectBen(v);
    Finished(v);
}
void SubjectBenAndNoDue(TTaskValues& v) {
    SubjectBen(v);
    NoDue(v);
}

struct TMergeCase {
    const char* name;
    bool hasBase;
    TChange local;
    TChange remote;
    TChange merged;
    TTaskFields toRemote;
    TTaskFields toLocal;
    TTaskFields conflicts;
};

std::string MergeCaseName(const testing::TestParamInfo<TMergeCase>& info) {
    return info.param.name;
}

class MergeOfBothSides : public testing::TestWithParam<TMergeCase> {};

const TTaskFields kNone;

const TMergeCase kCases[] = {
    {"NothingChanged", true, Unchanged, Unchanged, Unchanged, kNone, kNone, kNone},
    {"LocalEdit", true, SubjectBen, Unchanged, SubjectBen, TTaskField::Subject, kNone, kNone},
    {"RemoteEdit", true, Unchanged, SubjectBen, SubjectBen, kNone, TTaskField::Subject, kNone},
    {"BothEditTheSameFieldLocalWins", true, SubjectBen, SubjectCarl, SubjectBen,
     TTaskField::Subject, kNone, TTaskField::Subject},
    {"BothMakeTheSameEdit", true, SubjectBen, SubjectBen, SubjectBen, kNone, kNone, kNone},
    {"BothEditDifferentFields", true, SubjectBen, Finished, SubjectBenAndFinished,
     TTaskField::Subject, TTaskField::Finished, kNone},
    {"OneFieldEachAndOneBoth", true, SubjectBenAndNoDue, SubjectCarl, SubjectBenAndNoDue,
     TTaskField::Subject | TTaskField::Due, kNone, TTaskField::Subject},
    {"SnoozedHereDismissedThere", true, Snoozed, Dismissed, Snoozed, TTaskField::Reminder, kNone,
     TTaskField::Reminder},
    {"DismissedThere", true, Unchanged, Dismissed, Dismissed, kNone, TTaskField::Reminder, kNone},
    {"OffOnBothSidesWhateverTheSound", true, Dismissed, DismissedWithOtherSound, Dismissed, kNone,
     kNone, kNone},
    {"OccurrenceFinishedHereRuleChangedThere", true, NextOccurrence, OnSundaysAndWednesdays,
     NextOccurrenceOnSundaysAndWednesdays, TTaskField::Due, TTaskField::Repeat, kNone},
    {"RuleChangedHereOccurrenceFinishedThere", true, OnSundaysAndWednesdays, NextOccurrence,
     NextOccurrenceOnSundaysAndWednesdays, TTaskField::Repeat, TTaskField::Due, kNone},
    {"TheSameOccurrenceFinishedOnBothSides", true, NextOccurrence, NextOccurrence, NextOccurrence,
     kNone, kNone, kNone},
    {"FirstSyncSameValues", false, Unchanged, Unchanged, Unchanged, kNone, kNone, kNone},
    {"FirstSyncLocalWins", false, SubjectBen, Finished, SubjectBen,
     TTaskField::Subject | TTaskField::Finished, kNone, TTaskField::Subject | TTaskField::Finished},
};

} // namespace

TEST_P(MergeOfBothSides, TakesEachFieldFromTheSideThatChangedIt) {
    const TMergeCase& c = GetParam();
    const std::optional<TTaskValues> base = c.hasBase ? std::optional(Base()) : std::nullopt;
    const TMergeResult result = FieldMerge::Merge(base, Changed(c.local), Changed(c.remote));
    EXPECT_EQ(result.merged, Changed(c.merged));
    // What goes to the server, and what to the task.
    EXPECT_EQ(TaskFields::Differing(result.merged, Changed(c.remote)), c.toRemote);
    EXPECT_EQ(TaskFields::Differing(result.merged, Changed(c.local)), c.toLocal);
    EXPECT_EQ(result.conflicts, c.conflicts);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeOfBothSides, testing::ValuesIn(kCases), MergeCaseName);

TEST(MergeOfBothSides, ReportsTheChangesOfEachSide) {
    const TMergeResult result =
        FieldMerge::Merge(Base(), Changed(SubjectBenAndNoDue), Changed(SubjectBenAndFinished));
    EXPECT_EQ(result.changedLocally, TTaskField::Subject | TTaskField::Due);
    EXPECT_EQ(result.changedRemotely, TTaskField::Subject | TTaskField::Finished);
    EXPECT_EQ(result.conflicts, kNone) << "both sides chose the same subject";
}
