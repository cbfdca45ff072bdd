#include "TaskFileGenerator.h"

#include "data/ToDoU.h"

#include <QStringList>
#include <algorithm>

namespace {

const char* const kTabs[] = {"General", "Work", "Home", "Projects", "Shopping", "Someday"};

struct TCategory {
    const char* name;
    int image;
};
const TCategory kCategories[] = {
    {"Business", 3}, {"Personal", 4}, {"Phone calls", 5}, {"Meetings", 6},
    {"Ideas", 7},    {"Travel", 8},   {"Shopping", 9},    {"Birthdays", 10},
};

const char* const kVerbs[] = {"Call",   "Email",  "Buy",      "Renew",   "Prepare", "Review",
                              "Book",   "Send",   "Pay",      "Fix",     "Order",   "Clean",
                              "Update", "Finish", "Schedule", "Back up", "Return",  "Print"};
const char* const kObjects[] = {"the quarterly report",
                                "Dr. Hoffmann",
                                "the car insurance",
                                "train tickets to Hamburg",
                                "the offer for the new client",
                                "birthday present for Maria",
                                "the kitchen tap",
                                "the photos from the summer holiday",
                                "the invoice #4711",
                                "the garden furniture",
                                "the presentation slides",
                                "the passport",
                                "a table for Friday evening",
                                "the library books",
                                "the laptop's hard disk",
                                "the minutes of Monday's meeting"};
const char* const kTails[] = {"",
                              "",
                              "",
                              " before the weekend",
                              " (ask Peter first)",
                              " - urgent!",
                              " for next Tuesday",
                              " and file the receipt",
                              " if the price is below 200 €",
                              " after lunch"};
// Now and then a subject in the user's own language.
const char* const kForeignSubjects[] = {
    "Steuererklärung für 2023 abgeben",
    "Geschenk für Jürgen besorgen",
    "Τηλεφώνημα στον λογιστή για τα τιμολόγια",
    "準備下週的會議資料",
    "Zahnarzttermin verschieben (Müller & Söhne)",
};

const char* const kNoteLines[] = {
    "Remember to bring the signed contract and two copies.",
    "Ask about the discount for annual payment.",
    "Bitte die Unterlagen bis Freitag an Frau Weiß schicken.",
    "Grüße an das ganze Team - die Präsentation war großartig!",
    "Σημειώσεις: η συνάντηση μεταφέρθηκε στις 10:30.",
    "Ο πελάτης ζήτησε νέα προσφορά με έκπτωση 5%.",
    "记得带上合同和发票。",
    "会议改到星期三下午三点。",
    "Phone: +49 40 1234567, ext. 89",
    "<draft> & notes \"in quotes\" - check 'apostrophes' too",
    "Links: https://example.org/orders?id=17&lang=en",
};

const char* const kAttachments[] = {
    "/home/anna/Documents/Offer 2024-03.pdf",  "/home/anna/Documents/Steuer/Belege 2023",
    "/home/anna/Pictures/Urlaub/IMG_2041.jpg", "/home/anna/Projects/tasklume/notes.txt",
    "/media/share/Ξενοδοχείο κράτηση.odt",
};

constexpr const char* kSound = "/usr/share/sounds/tasklume/Beep.wav";
// Day numbers between 1 January 2023 and the end of 2026.
constexpr int kFirstDay = 44927;
constexpr int kDaySpan = 1460;

} // namespace

std::uint32_t TTaskFileGenerator::Next() {
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

QString TTaskFileGenerator::Subject() {
    if (Percent(8))
        return QString::fromUtf8(Pick(kForeignSubjects));
    return QStringLiteral("%1 %2%3").arg(QString::fromUtf8(Pick(kVerbs)),
                                         QString::fromUtf8(Pick(kObjects)),
                                         QString::fromUtf8(Pick(kTails)));
}

QString TTaskFileGenerator::Notes() {
    if (Percent(60))
        return {};
    QStringList lines;
    const int count = 1 + Below(6);
    for (int i = 0; i < count; ++i)
        lines << QString::fromUtf8(Pick(kNoteLines));
    // The notes box hands over its lines joined by CR LF.
    return lines.join(QStringLiteral("\r\n"));
}

QString TTaskFileGenerator::AttachmentPath() {
    return Percent(10) ? QString::fromUtf8(Pick(kAttachments)) : QString();
}

void TTaskFileGenerator::Fill(TToDoDocument& document, int taskCount) {
    document.LoadFromText("<ToDoData><TaskData/><Categories/><Tabs/></ToDoData>",
                          QStringLiteral("new task file"));
    const TXMLToDoDataType root = document.ToDoData();

    const TXMLTabsType tabs = root.Tabs();
    for (const char* title : kTabs) {
        const TXMLATabType tab = tabs.Add();
        tab.SetTitle(QString::fromUtf8(title));
        tab.SetColor(1);
    }
    const TXMLCategoriesType categories = root.Categories();
    for (const TCategory& entry : kCategories) {
        const TXMLCategoryType category = categories.Add();
        category.SetName(QString::fromUtf8(entry.name));
        category.SetImage(entry.image);
    }

    const TXMLTaskDataType tasks = root.TaskData();
    for (int i = 0; i < taskCount; ++i) {
        const TXMLToDoType task = tasks.Add();
        // The order of the task editor: tab and state first, then the fields.
        task.SetTab(Percent(40) ? 0 : Below(int(std::size(kTabs))));
        task.SetCompleted(Percent(30));
        task.SetSubject(Subject());
        task.SetUseDueDate(Percent(55));
        task.SetDueDate(kFirstDay + Below(kDaySpan));
        task.SetPriority(Percent(60) ? 1 : Percent(50) ? 0 : 2);
        task.SetCategory(Percent(80) ? QString::fromUtf8(Pick(kCategories).name) : QString());

        const TXMLReminderType reminder = task.Reminder();
        const bool armed = Percent(25);
        reminder.SetEnabled(armed);
        // Reminders fall on a quarter hour, so most times have a long fraction.
        reminder.SetTime(kFirstDay + Below(kDaySpan) + Below(96) / 96.0);
        reminder.SetUseSound(armed && Percent(50));
        reminder.SetSound(armed && Percent(60) ? QString::fromUtf8(kSound) : QString());
        reminder.SetSysTrayNotify(Percent(30) ? 1 : 0);

        task.SetDescription(Notes());
        task.SetAttachment(AttachmentPath());
    }
}

void TTaskFileGenerator::PlanReminders(TToDoDocument& document, const TReminderPlan& plan) {
    const TXMLTaskDataType tasks = document.ToDoData().TaskData();
    const int count = tasks.Count();
    for (int i = 0; i < count; ++i)
        tasks.ToDo(i).Reminder().SetEnabled(false);
    const int armed = std::min(count, plan.ahead + plan.pastDue);
    for (int k = 0; k < armed; ++k) {
        const TXMLReminderType reminder = tasks.ToDo(int(qint64(k) * count / armed)).Reminder();
        const bool ahead = k < plan.ahead;
        // A week ahead, or the week before, in even steps.
        const double offset = ahead ? 7.0 * (k + 1) / (plan.ahead + 1)
                                    : -7.0 * (k - plan.ahead + 1) / (plan.pastDue + 1);
        reminder.SetEnabled(true);
        reminder.SetTime(plan.now + offset);
        if (!ahead && plan.pastDueBalloons) {
            // The j-th past-due reminder is a balloon when the even share
            // of balloons grows with it.
            const qint64 j = k - plan.ahead;
            const qint64 balloons = std::min(*plan.pastDueBalloons, plan.pastDue);
            const bool balloon = (j + 1) * balloons / plan.pastDue > j * balloons / plan.pastDue;
            reminder.SetSysTrayNotify(balloon ? 1 : 0);
        }
    }
}

void TTaskFileGenerator::WriteFile(const QString& path, int taskCount) {
    TToDoDocument document;
    Fill(document, taskCount);
    document.SaveToFile(path);
}
