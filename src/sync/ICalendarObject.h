#pragma once

#include "sync/ICalendarProperty.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TICalendarComponent;

// Owns a nested component and copies it whole, so that components and
// objects are plain values.
class TComponentBox final {
public:
    explicit TComponentBox(std::unique_ptr<TICalendarComponent> component);
    TComponentBox(const TComponentBox& other);
    TComponentBox& operator=(const TComponentBox& other);
    TComponentBox(TComponentBox&&) noexcept = default;
    TComponentBox& operator=(TComponentBox&&) noexcept = default;
    ~TComponentBox();

    TICalendarComponent& operator*() const { return *component_; }
    TICalendarComponent* operator->() const { return component_.get(); }
    TICalendarComponent* get() const { return component_.get(); }

private:
    std::unique_ptr<TICalendarComponent> component_;
};

// A component (VCALENDAR, VTODO, VALARM, VTIMEZONE or any other) with its
// properties and nested components in the order they were written.
//
// Changes touch only the lines they name: everything else is written back
// as it was read. A property pointer stays valid until the component's
// properties change; a nested component's address stays valid while the
// component holds it.
class TICalendarComponent final {
public:
    using TPropertyTest = std::function<bool(const TICalendarProperty&)>;

    explicit TICalendarComponent(QByteArray name);

    // The name in upper case.
    const QByteArray& Name() const { return name_; }
    bool Is(const char* name) const { return name_ == name; }

    // The first property of that name (upper case) for which `test` holds.
    const TICalendarProperty* FindProperty(const char* name, const TPropertyTest& test = {}) const;
    std::vector<const TICalendarProperty*> Properties(const char* name) const;

    // Replaces the first property of the same name where it stands, or adds
    // it. A property that already says the same is left as it was written.
    void SetProperty(TICalendarProperty property);
    // Replaces that very property (got from this component) where it stands;
    // adds it when `old` is null.
    void ReplaceProperty(const TICalendarProperty* old, TICalendarProperty property);
    // Adds a property after the others (before the first nested component).
    void AddProperty(TICalendarProperty property);
    // Removes that very property; nothing when it is null.
    void RemoveProperty(const TICalendarProperty* property);
    // Removes every property of that name; gives how many there were.
    int RemoveProperties(const char* name);

    std::vector<TICalendarComponent*> Components(const char* name);
    std::vector<const TICalendarComponent*> Components(const char* name) const;
    // Adds a nested component at the end; gives its place in this component.
    TICalendarComponent& AddComponent(TICalendarComponent component);
    void RemoveComponent(const TICalendarComponent* component);
    // Removes all of them in one pass: a series of thousands of single
    // occurrences loses its old ones at once.
    void RemoveComponents(const std::vector<const TICalendarComponent*>& components);

    void AppendTo(QByteArray& text) const;

private:
    friend class TICalendarReader;
    using TEntry = std::variant<TICalendarProperty, TComponentBox>;

    std::vector<TEntry>::iterator PlaceOfNewProperty();
    template <class Component>
    static std::vector<Component*> ComponentsOf(const std::vector<TEntry>& entries,
                                                const char* name);

    QByteArray name_;
    QByteArray beginLine_; // as read; empty when made here
    QByteArray endLine_;
    std::vector<TEntry> entries_;
};

// One calendar object resource: a VCALENDAR, as a CalDAV server stores it
// for one task.
class TICalendarObject final {
public:
    // Larger objects are refused: no task needs that much, and reading one
    // must not hold the program up.
    static constexpr qsizetype kMaxBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 16;

    // Reads an iCalendar object: lines folded with CR LF or LF, any
    // components. `source` names it in error messages (the resource's
    // address). Raises TError for text that is no calendar object, is
    // nested too deep or is too large.
    static TICalendarObject Parse(const QByteArray& text, const QString& source);

    // The text to store: every line that was not changed, byte for byte.
    QByteArray Serialize() const;
    // What the object was read from, for messages.
    const QString& Source() const { return source_; }

    TICalendarComponent& Calendar() { return calendar_; }
    const TICalendarComponent& Calendar() const { return calendar_; }

    // The task: the first VTODO without RECURRENCE-ID (the others are single
    // occurrences of a recurring task), else the first VTODO; null if none.
    TICalendarComponent* Task();
    const TICalendarComponent* Task() const;

private:
    friend class TICalendarReader;
    TICalendarObject() : calendar_("VCALENDAR") {}

    QString source_;
    QByteArray before_; // a byte order mark, blank lines
    TICalendarComponent calendar_;
    QByteArray after_;
};
