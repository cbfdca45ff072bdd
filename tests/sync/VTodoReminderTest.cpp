#include "SyncTestSupport.h"
#include "sync/VTodoMapping.h"

#include <gtest/gtest.h>

namespace {

TReminderValues DueAt(const char* iso) {
    TReminderValues reminder;
    reminder.at = Utc(iso);
    return reminder;
}

const TReminderValues kOff;

// One task's object as this computer writes it and as the other computer
// reads it after the next sync.
class Reminder : public testing::Test {
protected:
    void Answer(const TReminderValues& reminder, const char* nowIso) {
        TTaskValues values = VTodoMapping::Read(object);
        values.reminder = reminder;
        VTodoMapping::Write(object, values, Utc(nowIso));
        object = ParseObject(object.Serialize());
    }

    TReminderValues ReadOnTheOtherComputer() const {
        return VTodoMapping::Read(ParseObject(object.Serialize())).reminder;
    }

    const TICalendarComponent& OurAlarm() const { return *Alarms().at(0); }
    std::vector<const TICalendarComponent*> Alarms() const {
        return std::as_const(object).Task()->Components("VALARM");
    }
    QByteArray TaskLine(const char* name) const { return Line(*object.Task(), name); }

    static QByteArray Line(const TICalendarComponent& component, const char* name) {
        const TICalendarProperty* property = component.FindProperty(name);
        return property ? property->Serialized().trimmed() : QByteArray();
    }

    TICalendarObject object = TaskObject({"SUMMARY:Call Anna"});
};

} // namespace

TEST_F(Reminder, AnArmedReminderIsOneAlarmOfOursWithAnAbsoluteUtcTrigger) {
    Answer(DueAt("2024-03-10T09:00:00Z"), "2024-03-10T08:00:00Z");
    ASSERT_EQ(Alarms().size(), 1u);
    const TICalendarComponent& alarm = OurAlarm();
    EXPECT_EQ(Line(alarm, "X-TASKLUME-ALARM"), "X-TASKLUME-ALARM:1");
    EXPECT_FALSE(alarm.FindProperty("UID")->Text().isEmpty());
    EXPECT_EQ(Line(alarm, "TRIGGER"), "TRIGGER;VALUE=DATE-TIME:20240310T090000Z");
    EXPECT_EQ(Line(alarm, "ACTION"), "ACTION:DISPLAY");
    EXPECT_EQ(Line(alarm, "DESCRIPTION"), "DESCRIPTION:Reminder") << "a DISPLAY alarm needs one";
    EXPECT_EQ(ReadOnTheOtherComputer(), DueAt("2024-03-10T09:00:00Z"));

    TReminderValues withSound = DueAt("2024-03-10T09:00:00Z");
    withSound.useSound = true;
    withSound.sound = QStringLiteral("/home/anna/bell ring.wav");
    withSound.balloon = true;
    Answer(withSound, "2024-03-10T08:00:00Z");
    EXPECT_EQ(Line(OurAlarm(), "ACTION"), "ACTION:AUDIO");
    EXPECT_EQ(Line(OurAlarm(), "ATTACH"), "ATTACH:file:///home/anna/bell%20ring.wav");
    EXPECT_EQ(Line(OurAlarm(), "DESCRIPTION"), "") << "an AUDIO alarm has none";
    EXPECT_EQ(Line(OurAlarm(), "X-TASKLUME-BALLOON"), "X-TASKLUME-BALLOON:1");
    EXPECT_EQ(ReadOnTheOtherComputer(), withSound);
}

TEST_F(Reminder, SnoozeAndDismissalReadTheSameOnTheOtherComputer) {
    Answer(DueAt("2024-03-10T09:00:00Z"), "2024-03-10T08:00:00Z");
    const QString ourUid = OurAlarm().FindProperty("UID")->Text();

    // Remind me again in 5 minutes, answered at 09:01.
    Answer(DueAt("2024-03-10T09:06:00Z"), "2024-03-10T09:01:00Z");
    ASSERT_EQ(Alarms().size(), 2u);
    EXPECT_EQ(Line(OurAlarm(), "ACKNOWLEDGED"), "ACKNOWLEDGED:20240310T090100Z");
    EXPECT_EQ(Line(OurAlarm(), "TRIGGER"), "TRIGGER;VALUE=DATE-TIME:20240310T090000Z");
    const TICalendarComponent& snooze = *Alarms()[1];
    EXPECT_EQ(snooze.FindProperty("RELATED-TO")->Text(), ourUid);
    EXPECT_EQ(snooze.FindProperty("RELATED-TO")->Parameter("RELTYPE"), QStringLiteral("SNOOZE"));
    EXPECT_NE(snooze.FindProperty("UID")->Text(), ourUid);
    EXPECT_EQ(Line(snooze, "TRIGGER"), "TRIGGER;VALUE=DATE-TIME:20240310T090600Z");
    EXPECT_EQ(TaskLine("X-MOZ-SNOOZE-TIME"), "X-MOZ-SNOOZE-TIME:20240310T090600Z");
    EXPECT_EQ(TaskLine("X-MOZ-LASTACK"), "X-MOZ-LASTACK:20240310T090100Z");
    EXPECT_EQ(ReadOnTheOtherComputer(), DueAt("2024-03-10T09:06:00Z"));

    // Snoozed again: the one snooze alarm moves.
    Answer(DueAt("2024-03-10T09:17:00Z"), "2024-03-10T09:07:00Z");
    ASSERT_EQ(Alarms().size(), 2u);
    EXPECT_EQ(Line(*Alarms()[1], "TRIGGER"), "TRIGGER;VALUE=DATE-TIME:20240310T091700Z");
    EXPECT_EQ(ReadOnTheOtherComputer(), DueAt("2024-03-10T09:17:00Z"));

    // Don't remind.
    Answer(kOff, "2024-03-10T09:18:00Z");
    ASSERT_EQ(Alarms().size(), 1u) << "the snooze alarm is gone";
    EXPECT_EQ(Line(OurAlarm(), "ACKNOWLEDGED"), "ACKNOWLEDGED:20240310T091800Z");
    EXPECT_EQ(TaskLine("X-MOZ-LASTACK"), "X-MOZ-LASTACK:20240310T091800Z");
    EXPECT_EQ(TaskLine("X-MOZ-SNOOZE-TIME"), "");
    EXPECT_EQ(ReadOnTheOtherComputer(), kOff);

    // Armed again in the editor for the next morning.
    Answer(DueAt("2024-03-11T08:00:00Z"), "2024-03-10T09:20:00Z");
    ASSERT_EQ(Alarms().size(), 1u);
    EXPECT_EQ(Line(OurAlarm(), "TRIGGER"), "TRIGGER;VALUE=DATE-TIME:20240311T080000Z");
    EXPECT_EQ(Line(OurAlarm(), "ACKNOWLEDGED"), "");
    EXPECT_EQ(ReadOnTheOtherComputer(), DueAt("2024-03-11T08:00:00Z"));
}

TEST_F(Reminder, AReminderTurnedOffBeforeItIsDueLeavesNoAlarm) {
    Answer(DueAt("2024-03-10T09:00:00Z"), "2024-03-10T08:00:00Z");
    Answer(kOff, "2024-03-10T08:30:00Z");
    EXPECT_TRUE(Alarms().empty());
    EXPECT_EQ(TaskLine("X-MOZ-LASTACK"), "") << "nothing was answered";
    EXPECT_EQ(ReadOnTheOtherComputer(), kOff);
}

TEST_F(Reminder, ArmingBeforeAnEarlierAnswerDropsThatAnswer) {
    object = TaskObject({"X-MOZ-LASTACK:20240310T120000Z"});
    Answer(DueAt("2024-03-10T11:00:00Z"), "2024-03-10T13:00:00Z");
    EXPECT_EQ(TaskLine("X-MOZ-LASTACK"), "");
    EXPECT_EQ(ReadOnTheOtherComputer(), DueAt("2024-03-10T11:00:00Z"));
}

TEST_F(Reminder, ThunderbirdsSnoozeIsAnsweredLikeOurs) {
    object = TaskObject({"X-MOZ-LASTACK:20240310T090500Z", "X-MOZ-SNOOZE-TIME:20240310T091500Z",
                         "BEGIN:VALARM", "UID:ours", "X-TASKLUME-ALARM:1", "ACTION:DISPLAY",
                         "DESCRIPTION:Reminder", "TRIGGER;VALUE=DATE-TIME:20240310T090000Z",
                         "END:VALARM"});
    EXPECT_EQ(ReadOnTheOtherComputer(), DueAt("2024-03-10T09:15:00Z"));
    Answer(kOff, "2024-03-10T09:16:00Z");
    EXPECT_EQ(TaskLine("X-MOZ-SNOOZE-TIME"), "");
    EXPECT_EQ(TaskLine("X-MOZ-LASTACK"), "X-MOZ-LASTACK:20240310T091600Z");
    EXPECT_EQ(ReadOnTheOtherComputer(), kOff);
}

namespace {

struct TAnswerCase {
    const char* name;
    std::vector<const char*> lines;
    std::optional<const char*> dueAt; // none: off
};

std::string AnswerCaseName(const testing::TestParamInfo<TAnswerCase>& info) {
    return info.param.name;
}

class AnswerGivenElsewhere : public testing::TestWithParam<TAnswerCase> {};

std::vector<const char*> Joined(std::initializer_list<std::vector<const char*>> parts) {
    std::vector<const char*> lines;
    for (const std::vector<const char*>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

const std::vector<const char*> kOurAlarm = {"BEGIN:VALARM", "UID:ours", "X-TASKLUME-ALARM:1",
                                            "ACTION:DISPLAY"};
const std::vector<const char*> kOurAlarmAtNine =
    Joined({kOurAlarm, {"TRIGGER;VALUE=DATE-TIME:20240310T090000Z"}});
const std::vector<const char*> kTheirSnoozeOfOurs = {
    "BEGIN:VALARM", "UID:their-snooze", "RELATED-TO;RELTYPE=SNOOZE:ours", "ACTION:DISPLAY",
    "TRIGGER;VALUE=DATE-TIME:20240310T091200Z"};
const std::vector<const char*> kAcknowledgedAtTwoPast = {"ACKNOWLEDGED:20240310T090200Z",
                                                         "END:VALARM"};

const TAnswerCase kAnswers[] = {
    {"NotAnswered", Joined({kOurAlarmAtNine, {"END:VALARM"}}), "2024-03-10T09:00:00Z"},
    {"Acknowledged", Joined({kOurAlarmAtNine, kAcknowledgedAtTwoPast}), {}},
    {"AcknowledgedBeforeTheTrigger",
     Joined({kOurAlarmAtNine, {"ACKNOWLEDGED:20240310T080000Z", "END:VALARM"}}),
     "2024-03-10T09:00:00Z"},
    {"ThunderbirdDismissed",
     Joined({{"X-MOZ-LASTACK:20240310T090500Z"}, kOurAlarmAtNine, {"END:VALARM"}}),
     {}},
    {"ThunderbirdAnsweredAnEarlierAlarm",
     Joined({{"X-MOZ-LASTACK:20240310T080000Z"}, kOurAlarmAtNine, {"END:VALARM"}}),
     "2024-03-10T09:00:00Z"},
    {"ThunderbirdSnoozed",
     Joined({{"X-MOZ-LASTACK:20240310T090500Z", "X-MOZ-SNOOZE-TIME:20240310T091500Z"},
             kOurAlarmAtNine,
             {"END:VALARM"}}),
     "2024-03-10T09:15:00Z"},
    {"AnotherProgramSnoozed",
     Joined({kOurAlarmAtNine, kAcknowledgedAtTwoPast, kTheirSnoozeOfOurs, {"END:VALARM"}}),
     "2024-03-10T09:12:00Z"},
    {"AnotherProgramDismissedItsSnooze",
     Joined({kOurAlarmAtNine,
             kAcknowledgedAtTwoPast,
             kTheirSnoozeOfOurs,
             {"ACKNOWLEDGED:20240310T091300Z", "END:VALARM"}}),
     {}},
    {"ASnoozeOfAnotherAlarm",
     Joined({kOurAlarmAtNine,
             kAcknowledgedAtTwoPast,
             {"BEGIN:VALARM", "RELATED-TO;RELTYPE=SNOOZE:theirs", "ACTION:DISPLAY",
              "TRIGGER;VALUE=DATE-TIME:20240310T091200Z", "END:VALARM"}}),
     {}},
    {"OnlyAnotherProgramsAlarm",
     {"BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:x", "TRIGGER;VALUE=DATE-TIME:20240310T090000Z",
      "END:VALARM"},
     {}},
    {"OurAlarmMadeRelative",
     Joined({{"DUE:20240310T100000Z"}, kOurAlarm, {"TRIGGER;RELATED=END:-PT15M", "END:VALARM"}}),
     {}},
};

} // namespace

TEST_P(AnswerGivenElsewhere, ReadsAsOffOrSnoozed) {
    const TAnswerCase& c = GetParam();
    const TReminderValues reminder = VTodoMapping::Read(TaskObject(c.lines)).reminder;
    if (c.dueAt)
        EXPECT_EQ(reminder.at, Utc(*c.dueAt));
    else
        EXPECT_EQ(reminder.at, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerGivenElsewhere, testing::ValuesIn(kAnswers),
                         AnswerCaseName);

TEST_F(Reminder, AnotherProgramsAlarmsStayAsTheyWereThroughEveryAnswer) {
    const QByteArray theirAlarm =
        Crlf({"BEGIN:VALARM", "UID:other-alarm-1", "ACTION:DISPLAY", "DESCRIPTION:Plants",
              "TRIGGER:-PT30M", "ACKNOWLEDGED:20240303T083000Z", "END:VALARM"});
    object = ParseObject(ForeignObjectText());
    ASSERT_TRUE(object.Serialize().contains(theirAlarm));

    const std::pair<TReminderValues, const char*> answers[] = {
        {DueAt("2024-03-10T09:00:00Z"), "2024-03-10T08:00:00Z"}, // armed
        {DueAt("2024-03-10T09:10:00Z"), "2024-03-10T09:05:00Z"}, // snoozed
        {DueAt("2024-03-10T09:20:00Z"), "2024-03-10T09:11:00Z"}, // snoozed again
        {kOff, "2024-03-10T09:21:00Z"},                          // dismissed
        {DueAt("2024-03-12T09:00:00Z"), "2024-03-10T09:22:00Z"}, // armed again
        {kOff, "2024-03-10T09:23:00Z"},                          // turned off
    };
    for (const auto& [reminder, now] : answers) {
        Answer(reminder, now);
        EXPECT_TRUE(object.Serialize().contains(theirAlarm)) << "after the answer at " << now;
        EXPECT_EQ(ReadOnTheOtherComputer(), reminder) << "after the answer at " << now;
    }
}
