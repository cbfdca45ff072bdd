#pragma once

// The task document (Tasks.xml): tasks, the master category list and the
// tabs, read and changed in place through these binding objects.

#include "data/XmlBinding.h"
#include "data/XmlDocument.h"

class TXMLReminderType : public TXMLNode {
public:
    static constexpr const char* kElementName = "Reminder";
    using TXMLNode::TXMLNode;

    bool Enabled() const { return ReadFlag("Enabled"); }
    double Time() const { return ReadDateTime("Time"); }
    bool UseSound() const { return ReadFlag("UseSound"); }
    QString Sound() const { return ReadText("Sound"); }
    int SysTrayNotify() const { return ReadInteger("SysTrayNotify"); }

    void SetEnabled(bool value) const { WriteFlag("Enabled", value); }
    void SetTime(double value) const { WriteDateTime("Time", value); }
    void SetUseSound(bool value) const { WriteFlag("UseSound", value); }
    void SetSound(const QString& value) const { WriteText("Sound", value); }
    void SetSysTrayNotify(int value) const { WriteInteger("SysTrayNotify", value); }
};

// One task. A task has no identifier: it is its element.
class TXMLToDoType : public TXMLNode {
public:
    static constexpr const char* kElementName = "ToDo";
    using TXMLNode::TXMLNode;

    QString Subject() const { return ReadText("Subject"); }
    int Tab() const { return ReadInteger("Tab"); }
    bool UseDueDate() const { return ReadFlag("UseDueDate"); }
    int DueDate() const { return ReadDayNumber("DueDate"); }
    int Priority() const { return ReadInteger("Priority"); }
    QString Category() const { return ReadText("Category"); }
    TXMLReminderType Reminder() const { return ChildObject<TXMLReminderType>("Reminder"); }
    QString Description() const { return ReadText("Description"); }
    QString Attachment() const { return ReadText("Attachment"); }
    bool Completed() const { return ReadFlag("Completed"); }
    // The task's identity on a calendar server; empty until it is first synced.
    QString Uid() const { return ReadText("UID"); }
    // How the task repeats: a recurrence rule ("FREQ=WEEKLY;BYDAY=MO") run
    // on its due day; empty for a task that does not repeat. Only repeating
    // tasks have the element: reading it never adds one.
    QString Repeat() const { return PresentString(Element(), "Repeat").value_or(QString()); }
    bool Repeats() const {
        const std::optional<std::string_view> rule = PresentText(Element(), "Repeat");
        return rule && !rule->empty();
    }
    // What the next occurrence counts from: "Due" (the default) or
    // "Finished", the day an occurrence was finished.
    QString RepeatFrom() const {
        return PresentString(Element(), "RepeatFrom").value_or(QString());
    }

    void SetSubject(const QString& value) const { WriteText("Subject", value); }
    void SetTab(int value) const { WriteInteger("Tab", value); }
    void SetUseDueDate(bool value) const { WriteFlag("UseDueDate", value); }
    void SetDueDate(int value) const { WriteDayNumber("DueDate", value); }
    void SetPriority(int value) const { WriteInteger("Priority", value); }
    void SetCategory(const QString& value) const { WriteText("Category", value); }
    void SetDescription(const QString& value) const { WriteText("Description", value); }
    void SetAttachment(const QString& value) const { WriteText("Attachment", value); }
    void SetCompleted(bool value) const { WriteFlag("Completed", value); }
    void SetUid(const QString& value) const { WriteText("UID", value); }
    // An empty rule removes both elements: the task no longer repeats.
    void SetRepeat(const QString& value) const {
        if (!value.isEmpty()) {
            WriteText("Repeat", value);
            return;
        }
        RemoveChildren("Repeat");
        RemoveChildren("RepeatFrom");
    }
    void SetRepeatFrom(const QString& value) const { WriteText("RepeatFrom", value); }

    // Raw UTF-8 of a text field, for scans over many tasks; valid until the
    // document changes.
    std::string_view RawSubject() const { return ReadRaw("Subject"); }
    std::string_view RawDescription() const { return ReadRaw("Description"); }
};

class TXMLTaskDataType : public TXMLCollection<TXMLToDoType> {
public:
    using TXMLCollection::TXMLCollection;
    TXMLToDoType ToDo(int index) const { return At(index); }
};

class TXMLCategoryType : public TXMLNode {
public:
    static constexpr const char* kElementName = "Category";
    using TXMLNode::TXMLNode;

    QString Name() const { return ReadText("Name"); }
    int Image() const { return ReadInteger("Image"); }

    void SetName(const QString& value) const { WriteText("Name", value); }
    void SetImage(int value) const { WriteInteger("Image", value); }
};

class TXMLCategoriesType : public TXMLCollection<TXMLCategoryType> {
public:
    using TXMLCollection::TXMLCollection;
    TXMLCategoryType Category(int index) const { return At(index); }
};

class TXMLATabType : public TXMLNode {
public:
    static constexpr const char* kElementName = "ATab";
    using TXMLNode::TXMLNode;

    QString Title() const { return ReadText("Title"); }
    int Color() const { return ReadInteger("Color"); }
    // The address of the calendar the tab is synced with; empty for none.
    QString Calendar() const { return ReadText("Calendar"); }
    // Made anew each time the tab is given a calendar: the sync's record of
    // the calendar belongs to the tab whose link it names, so a calendar
    // moved to another tab, or given back later, starts as a first sync.
    QString CalendarLink() const { return ReadText("CalendarLink"); }
    // The calendar's name on the server when it was chosen, so that the
    // options name it before they have asked the server; empty: unknown.
    QString CalendarName() const { return ReadText("CalendarName"); }

    void SetTitle(const QString& value) const { WriteText("Title", value); }
    void SetColor(int value) const { WriteInteger("Color", value); }
    void SetCalendar(const QString& value) const { WriteText("Calendar", value); }
    void SetCalendarLink(const QString& value) const { WriteText("CalendarLink", value); }
    void SetCalendarName(const QString& value) const { WriteText("CalendarName", value); }
};

class TXMLTabsType : public TXMLCollection<TXMLATabType> {
public:
    using TXMLCollection::TXMLCollection;
    TXMLATabType ATab(int index) const { return At(index); }
};

class TXMLToDoDataType : public TXMLNode {
public:
    static constexpr const char* kElementName = "ToDoData";
    using TXMLNode::TXMLNode;

    TXMLTaskDataType TaskData() const { return ChildObject<TXMLTaskDataType>("TaskData"); }
    TXMLCategoriesType Categories() const {
        return ChildObject<TXMLCategoriesType>("Categories");
    }
    TXMLTabsType Tabs() const { return ChildObject<TXMLTabsType>("Tabs"); }
};

// The parsed task file. Load and save raise TError.
class TToDoDocument final : public TXMLDocument {
public:
    TToDoDocument() : TXMLDocument(TXMLToDoDataType::kElementName) {}
    TXMLToDoDataType ToDoData() { return {RootElement(), this}; }
};
