#pragma once

#include "data/ValueForms.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// A task file of tasks with reminders, all on one tab "General" in the
// category "Work", for the tests of firing and answering reminders.
struct TReminderTask {
    QString subject;
    QDateTime time;
    bool enabled = true;
    // Shown as a tray balloon rather than in the reminder window.
    bool balloon = false;
    QString description = {};
    // The wave file to play; none when empty.
    QString sound = {};
};

inline QByteArray ReminderTaskFile(const std::vector<TReminderTask>& tasks) {
    const auto flag = [](bool on) {
        return QByteArray(on ? "1" : "0");
    };
    QByteArray xml = "<ToDoData><TaskData>";
    for (const TReminderTask& t : tasks)
        xml += "<ToDo><Subject>" + t.subject.toHtmlEscaped().toUtf8() +
               "</Subject><Tab>0</Tab><UseDueDate>0</UseDueDate><DueDate>0</DueDate>"
               "<Priority>1</Priority><Category>Work</Category><Reminder><Enabled>" +
               flag(t.enabled) + "</Enabled><Time>" +
               QByteArray::fromStdString(
                   ValueForms::FormatDateTime(ValueForms::DaysFromDateTime(t.time))) +
               "</Time><UseSound>" + flag(!t.sound.isEmpty()) + "</UseSound><Sound>" +
               t.sound.toHtmlEscaped().toUtf8() + "</Sound><SysTrayNotify>" + flag(t.balloon) +
               "</SysTrayNotify></Reminder><Description>" + t.description.toHtmlEscaped().toUtf8() +
               "</Description><Attachment/><Completed>0</Completed></ToDo>";
    return xml + "</TaskData><Categories><Category><Name>Work</Name><Image>3</Image>"
                 "</Category></Categories><Tabs><ATab><Title>General</Title><Color>1</Color>"
                 "</ATab></Tabs></ToDoData>\r\n";
}
