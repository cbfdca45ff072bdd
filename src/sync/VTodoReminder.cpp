#include "sync/VTodoReminder.h"

#include "sync/ICalendarTime.h"
#include "sync/VTodoMapping.h"

#include <algorithm>

namespace VTodoReminder {

namespace {

constexpr char kMarker[] = "X-TASKLUME-ALARM";
constexpr char kBalloon[] = "X-TASKLUME-BALLOON";
constexpr char kMozSnoozeTime[] = "X-MOZ-SNOOZE-TIME";
constexpr char kMozLastAck[] = "X-MOZ-LASTACK";

QString UidOf(const TICalendarComponent& alarm) {
    const TICalendarProperty* uid = alarm.FindProperty("UID");
    return uid ? uid->Text().trimmed() : QString();
}

bool IsSnoozeRelation(const TICalendarProperty& relation) {
    return relation.Parameter("RELTYPE").value_or(QString()).compare(QLatin1String("SNOOZE"),
                                                                     Qt::CaseInsensitive) == 0;
}

bool IsSnooze(const TICalendarComponent& alarm) {
    return alarm.FindProperty("RELATED-TO", IsSnoozeRelation) != nullptr;
}

bool Snoozes(const TICalendarComponent& alarm, const QString& uid) {
    return !uid.isEmpty() && alarm.FindProperty("RELATED-TO", [&](const TICalendarProperty& p) {
        return IsSnoozeRelation(p) && p.Text().trimmed() == uid;
    });
}

// Our alarm and the alarms that snooze it.
template <class Component> struct TOurAlarms {
    Component* main = nullptr;
    std::vector<Component*> snoozes;
};

template <class Component> TOurAlarms<Component> FindOurAlarms(Component& todo) {
    TOurAlarms<Component> alarms;
    const auto all = todo.Components("VALARM");
    const auto main = std::find_if(all.begin(), all.end(), [](const TICalendarComponent* alarm) {
        return alarm->FindProperty(kMarker) && !IsSnooze(*alarm);
    });
    if (main == all.end())
        return alarms;
    alarms.main = *main;
    const QString uid = UidOf(**main);
    std::copy_if(all.begin(), all.end(), std::back_inserter(alarms.snoozes),
                 [&](const TICalendarComponent* alarm) { return Snoozes(*alarm, uid); });
    return alarms;
}

TICalendarProperty UtcProperty(QByteArray name, const QDateTime& moment,
                               std::vector<TICalendarParameter> parameters = {}) {
    return TICalendarProperty(std::move(name), ICalendarTime::FormatUtc(moment),
                              std::move(parameters));
}

TICalendarProperty Trigger(const QDateTime& moment) {
    return UtcProperty("TRIGGER", moment, {{"VALUE", {QStringLiteral("DATE-TIME")}}});
}

// When the reminder is next due, as the VTODO tells it: the latest snooze
// not yet answered, else our alarm while it is not answered.
std::optional<QDateTime> ArmedAt(const TICalendarComponent& todo,
                                 const TOurAlarms<const TICalendarComponent>& alarms,
                                 const TICalendarComponent& calendar) {
    const auto moment = [&](const TICalendarComponent& component, const char* name) {
        return ICalendarTime::ReadMoment(component.FindProperty(name), calendar);
    };
    const std::optional<QDateTime> lastAck = moment(todo, kMozLastAck);
    const auto armed = [&](const std::optional<QDateTime>& trigger,
                           const std::optional<QDateTime>& acknowledged) {
        return trigger && (!acknowledged || *acknowledged < *trigger) &&
               (!lastAck || *lastAck < *trigger);
    };

    std::optional<QDateTime> snoozedTo;
    const auto considerSnooze = [&](const std::optional<QDateTime>& trigger,
                                    const std::optional<QDateTime>& acknowledged) {
        if (armed(trigger, acknowledged) && (!snoozedTo || *snoozedTo < *trigger))
            snoozedTo = trigger;
    };
    for (const TICalendarComponent* snooze : alarms.snoozes)
        considerSnooze(moment(*snooze, "TRIGGER"), moment(*snooze, "ACKNOWLEDGED"));
    considerSnooze(moment(todo, kMozSnoozeTime), std::nullopt);
    if (snoozedTo)
        return snoozedTo;

    const std::optional<QDateTime> trigger = moment(*alarms.main, "TRIGGER");
    return armed(trigger, moment(*alarms.main, "ACKNOWLEDGED")) ? trigger : std::nullopt;
}

void ReadAction(const TICalendarComponent& alarm, TReminderValues& values) {
    const TICalendarProperty* action = alarm.FindProperty("ACTION");
    values.useSound = action && action->Value().trimmed().toUpper() == "AUDIO";
    if (values.useSound) {
        const TICalendarProperty* attach = alarm.FindProperty("ATTACH");
        values.sound =
            attach ? ICalendarText::PathOfFileUri(attach->Value()).value_or(QString()) : QString();
    }
    const TICalendarProperty* balloon = alarm.FindProperty(kBalloon);
    values.balloon = balloon && balloon->Value().trimmed() == "1";
}

void WriteAction(TICalendarComponent& alarm, const TReminderValues& wanted) {
    if (wanted.useSound) {
        alarm.SetProperty(TICalendarProperty("ACTION", "AUDIO"));
        alarm.RemoveProperties("DESCRIPTION"); // an AUDIO alarm has none
        if (wanted.sound.isEmpty())
            alarm.RemoveProperties("ATTACH");
        else
            alarm.SetProperty(TICalendarProperty("ATTACH", ICalendarText::FileUri(wanted.sound)));
    } else {
        alarm.SetProperty(TICalendarProperty("ACTION", "DISPLAY"));
        alarm.RemoveProperties("ATTACH");
        // A DISPLAY alarm must have a text; another program's is kept.
        if (!alarm.FindProperty("DESCRIPTION"))
            alarm.AddProperty(TICalendarProperty::Text("DESCRIPTION", QStringLiteral("Reminder")));
    }
    if (wanted.balloon)
        alarm.SetProperty(TICalendarProperty(kBalloon, "1"));
    else
        alarm.RemoveProperties(kBalloon);
}

TICalendarComponent& AddOurAlarm(TICalendarComponent& todo) {
    TICalendarComponent alarm("VALARM");
    alarm.AddProperty(TICalendarProperty::Text("UID", VTodoMapping::NewUid()));
    alarm.AddProperty(TICalendarProperty(kMarker, "1"));
    return todo.AddComponent(std::move(alarm));
}

void RemoveSnoozes(TICalendarComponent& todo, const TOurAlarms<TICalendarComponent>& alarms) {
    for (const TICalendarComponent* snooze : alarms.snoozes)
        todo.RemoveComponent(snooze);
    todo.RemoveProperties(kMozSnoozeTime);
}

// "Remind me again": our alarm is answered, a snooze alarm rings at `at`.
void Snooze(TICalendarComponent& todo, const TOurAlarms<TICalendarComponent>& alarms,
            const TReminderValues& wanted, const QDateTime& now) {
    TICalendarComponent& main = *alarms.main;
    if (UidOf(main).isEmpty())
        main.SetProperty(TICalendarProperty::Text("UID", VTodoMapping::NewUid()));
    main.SetProperty(UtcProperty("ACKNOWLEDGED", now));

    TICalendarComponent* snooze = nullptr;
    if (alarms.snoozes.empty()) {
        TICalendarComponent alarm("VALARM");
        alarm.AddProperty(TICalendarProperty::Text("UID", VTodoMapping::NewUid()));
        alarm.AddProperty(TICalendarProperty::Text("RELATED-TO", UidOf(main),
                                                   {{"RELTYPE", {QStringLiteral("SNOOZE")}}}));
        snooze = &todo.AddComponent(std::move(alarm));
        WriteAction(*snooze, wanted);
    } else {
        // Snoozed again: the one snooze alarm moves.
        snooze = alarms.snoozes.front();
        for (auto other = alarms.snoozes.begin() + 1; other != alarms.snoozes.end(); ++other)
            todo.RemoveComponent(*other);
        snooze->RemoveProperties("ACKNOWLEDGED");
    }
    snooze->SetProperty(Trigger(*wanted.at));
    todo.SetProperty(UtcProperty(kMozSnoozeTime, *wanted.at));
    todo.SetProperty(UtcProperty(kMozLastAck, now));
}

void Reschedule(TICalendarComponent& todo, const TICalendarComponent& calendar,
                const TOurAlarms<TICalendarComponent>& alarms, const QDateTime& at) {
    alarms.main->SetProperty(Trigger(at));
    alarms.main->RemoveProperties("ACKNOWLEDGED");
    RemoveSnoozes(todo, alarms);
    // An answer given after the new time would read as answering it too.
    const std::optional<QDateTime> lastAck =
        ICalendarTime::ReadMoment(todo.FindProperty(kMozLastAck), calendar);
    if (lastAck && *lastAck >= at)
        todo.RemoveProperties(kMozLastAck);
}

void TurnOff(TICalendarComponent& todo, const TOurAlarms<TICalendarComponent>& alarms,
             const TReminderValues& current, const QDateTime& now) {
    if (!alarms.main)
        return;
    RemoveSnoozes(todo, alarms);
    if (current.at && *current.at <= now) {
        // Answered "don't remind" (or shown as a balloon): the answer is what
        // the other computers need to see.
        alarms.main->SetProperty(UtcProperty("ACKNOWLEDGED", now));
        todo.SetProperty(UtcProperty(kMozLastAck, now));
    } else {
        todo.RemoveComponent(alarms.main);
    }
}

} // namespace

TReminderValues Read(const TICalendarComponent& todo, const TICalendarComponent& calendar) {
    TReminderValues values;
    const TOurAlarms<const TICalendarComponent> alarms = FindOurAlarms(todo);
    if (!alarms.main)
        return values;
    ReadAction(*alarms.main, values);
    values.at = ArmedAt(todo, alarms, calendar);
    return values;
}

void Write(TICalendarComponent& todo, const TICalendarComponent& calendar,
           const TReminderValues& wanted, const TReminderValues& current, const QDateTime& now,
           bool nextOccurrence) {
    TOurAlarms<TICalendarComponent> alarms = FindOurAlarms(todo);
    if (!wanted.at) {
        TurnOff(todo, alarms, current, now);
        return;
    }
    if (!alarms.main)
        alarms.main = &AddOurAlarm(todo);
    WriteAction(*alarms.main, wanted);
    for (TICalendarComponent* snooze : alarms.snoozes)
        WriteAction(*snooze, wanted);
    if (current.at == wanted.at)
        return;
    if (!nextOccurrence && current.at && *current.at <= now && *wanted.at > now)
        Snooze(todo, alarms, wanted, now);
    else
        Reschedule(todo, calendar, alarms, *wanted.at);
}

} // namespace VTodoReminder
