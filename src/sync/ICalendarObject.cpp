/*
 * Turns calendar text into a tree of components that can be edited and written back with its
 * untouched lines intact. TICalendarReader joins folded lines, tracks the open components on a
 * stack and hands the raw bytes of each line to the part it creates; AppendTo later walks the tree
 * in the same order to write it out. A component keeps properties and nested components in one
 * ordered list, which the editing methods scan by name or by address. Nested components sit in
 * boxes on the heap, so the reader's stack can point at them while the lists grow.
 */
#include "sync/ICalendarObject.h"

#include "util/Error.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

TComponentBox::TComponentBox(std::unique_ptr<TICalendarComponent> component)
    : component_(std::move(component)) {}

// Copies the whole subtree, since copying a component copies its boxes in turn. `other` must hold
// a component: a box that was moved from is empty and would be dereferenced here.
TComponentBox::TComponentBox(const TComponentBox& other)
    : component_(std::make_unique<TICalendarComponent>(*other.component_)) {}

TComponentBox& TComponentBox::operator=(const TComponentBox& other) {
    if (this != &other)
        component_ = std::make_unique<TICalendarComponent>(*other.component_);
    return *this;
}

// Defined here because the component type is still incomplete where the header declares the box,
// and unique_ptr needs the full type to delete it.
TComponentBox::~TComponentBox() = default;

// Is compares bytes exactly, so the name is put in upper case once here and callers must ask in
// upper case.
TICalendarComponent::TICalendarComponent(QByteArray name) : name_(std::move(name).toUpper()) {}

const TICalendarProperty* TICalendarComponent::FindProperty(const char* name,
                                                            const TPropertyTest& test) const {
    for (const TEntry& entry : entries_) {
        const auto* property = std::get_if<TICalendarProperty>(&entry);
        // An empty `test` accepts any property of the name; calling an empty std::function would
        // throw.
        if (property && property->Is(name) && (!test || test(*property)))
            return property;
    }
    return nullptr;
}

std::vector<const TICalendarProperty*> TICalendarComponent::Properties(const char* name) const {
    std::vector<const TICalendarProperty*> found;
    for (const TEntry& entry : entries_) {
        const auto* property = std::get_if<TICalendarProperty>(&entry);
        if (property && property->Is(name))
            found.push_back(property);
    }
    return found;
}

// With UID, SUMMARY and VALARM as entries this gives the place of VALARM. With nothing nested it
// gives the end, so inserting there appends.
std::vector<TICalendarComponent::TEntry>::iterator TICalendarComponent::PlaceOfNewProperty() {
    // In iCalendar a component lists its properties before the components it
    // nests, and strict readers insist on it: a new property goes after the
    // last one that precedes them.
    return std::find_if(entries_.begin(), entries_.end(), [](const TEntry& entry) {
        return std::holds_alternative<TComponentBox>(entry);
    });
}

// Only the first property of the name is affected; further ones with the same name stay.
void TICalendarComponent::SetProperty(TICalendarProperty property) {
    const TICalendarProperty* existing = FindProperty(property.Name().constData());
    if (existing)
        ReplaceProperty(existing, std::move(property));
    else
        AddProperty(std::move(property));
}

void TICalendarComponent::ReplaceProperty(const TICalendarProperty* old,
                                          TICalendarProperty property) {
    if (!old) {
        AddProperty(std::move(property));
        return;
    }
    for (TEntry& entry : entries_) {
        auto* current = std::get_if<TICalendarProperty>(&entry);
        // Compares addresses, not contents, so the right one of several equal properties is hit. A
        // pointer that is not from this component matches nothing and ends in the AddProperty
        // below.
        if (current == old) {
            if (!current->SaysTheSameAs(property))
                entry = std::move(property);
            return;
        }
    }
    AddProperty(std::move(property));
}

void TICalendarComponent::AddProperty(TICalendarProperty property) {
    entries_.insert(PlaceOfNewProperty(), std::move(property));
}

void TICalendarComponent::RemoveProperty(const TICalendarProperty* property) {
    // get_if gives null for a nested component, so without this check a null argument would match
    // and erase all the nested components.
    if (!property)
        return;
    std::erase_if(entries_, [&](const TEntry& entry) {
        return std::get_if<TICalendarProperty>(&entry) == property;
    });
}

int TICalendarComponent::RemoveProperties(const char* name) {
    return int(std::erase_if(entries_, [&](const TEntry& entry) {
        const auto* property = std::get_if<TICalendarProperty>(&entry);
        return property && property->Is(name);
    }));
}

// Serves both Components overloads. A const box still gives a mutable component, so the const
// overload adds the const through its Component type.
template <class Component>
std::vector<Component*> TICalendarComponent::ComponentsOf(const std::vector<TEntry>& entries,
                                                          const char* name) {
    std::vector<Component*> found;
    for (const TEntry& entry : entries) {
        const auto* box = std::get_if<TComponentBox>(&entry);
        if (box && (*box)->Is(name))
            found.push_back(box->get());
    }
    return found;
}

std::vector<TICalendarComponent*> TICalendarComponent::Components(const char* name) {
    return ComponentsOf<TICalendarComponent>(entries_, name);
}

std::vector<const TICalendarComponent*> TICalendarComponent::Components(const char* name) const {
    return ComponentsOf<const TICalendarComponent>(entries_, name);
}

TICalendarComponent& TICalendarComponent::AddComponent(TICalendarComponent component) {
    auto box = TComponentBox(std::make_unique<TICalendarComponent>(std::move(component)));
    // Moving the box hands over the pointer but leaves the component where it is, so this address
    // holds after the move into entries_.
    TICalendarComponent* added = box.get();
    entries_.emplace_back(std::move(box));
    return *added;
}

void TICalendarComponent::RemoveComponent(const TICalendarComponent* component) {
    std::erase_if(entries_, [&](const TEntry& entry) {
        const auto* box = std::get_if<TComponentBox>(&entry);
        return box && box->get() == component;
    });
}

void TICalendarComponent::RemoveComponents(
    const std::vector<const TICalendarComponent*>& components) {
    if (components.empty())
        return;
    // The set keeps this to one scan: dropping 1000 of 5000 components takes 5000 lookups instead
    // of 1000 passes over the list. The given pointers dangle afterwards.
    const std::unordered_set<const TICalendarComponent*> leaving(components.begin(),
                                                                 components.end());
    std::erase_if(entries_, [&](const TEntry& entry) {
        const auto* box = std::get_if<TComponentBox>(&entry);
        return box && leaving.contains(box->get());
    });
}

void TICalendarComponent::AppendTo(QByteArray& text) const {
    // A line that was read carries its own line end and the blank lines before it; only a
    // component made in the program gets a new one.
    text += beginLine_.isEmpty() ? ICalendarText::Fold("BEGIN:" + name_) : beginLine_;
    for (const TEntry& entry : entries_) {
        if (const auto* property = std::get_if<TICalendarProperty>(&entry))
            text += property->Serialized();
        else
            std::get<TComponentBox>(entry)->AppendTo(text);
    }
    text += endLine_.isEmpty() ? ICalendarText::Fold("END:" + name_) : endLine_;
}

// Reads an object line by line. Blank lines are kept with the line that
// follows them (or at the end), so that they are written back too.
class TICalendarReader final {
public:
    TICalendarReader(const QByteArray& text, const QString& source)
        : text_(text), source_(source) {}

    TICalendarObject Read() {
        // The size in the message is rounded up: 1048577 bytes, one over the limit, shows as 1025
        // KiB and not as 1024.
        if (text_.size() > TICalendarObject::kMaxBytes)
            Fail(QStringLiteral("it is %1 KiB long, and Tasklume takes tasks of up to %2 KiB. "
                                "Shorten the task in the program that made it; large "
                                "attachments are the usual cause.")
                     .arg((text_.size() + 1023) / 1024)
                     .arg(TICalendarObject::kMaxBytes / 1024));
        TICalendarObject object;
        object.source_ = source_;
        // The mark is stepped over so that it does not become part of the first line's name, and
        // kept in before_ for writing back.
        if (text_.startsWith("\xEF\xBB\xBF"))
            pos_ = 3;
        object.before_ = text_.left(pos_);
        // The path from the calendar down to the innermost open component, which is last and
        // receives the properties.
        std::vector<TICalendarComponent*> open;
        bool ended = false;
        QByteArray unfolded;
        QByteArray raw;
        while (NextLine(unfolded, raw)) {
            // Blank lines do not get here, so this refuses real content only, such as a second
            // VCALENDAR.
            if (ended)
                Fail(QStringLiteral("line %1 follows END:VCALENDAR.").arg(lineNumber_));
            TICalendarProperty property = TICalendarProperty::Read(unfolded, raw);
            if (property.Is("BEGIN")) {
                Begin(object, open, property.Value().trimmed().toUpper(), raw);
            } else if (property.Is("END")) {
                End(open, property.Value().trimmed().toUpper(), raw);
                ended = open.empty();
            } else if (open.empty()) {
                FailNoCalendar();
            } else {
                open.back()->entries_.emplace_back(std::move(property));
            }
        }
        // Reached when the text is empty or holds nothing but blank lines.
        if (!ended && open.empty())
            FailNoCalendar();
        if (!ended)
            Fail(QStringLiteral("it ends inside %1, so it was cut short on the way.")
                     .arg(QString::fromUtf8(open.back()->Name())));
        // NextLine leaves the blank lines after the last END here, and they would be lost without
        // this.
        object.after_ = pending_;
        return object;
    }

private:
    // The next logical line, unfolded, and the bytes it took with the blank
    // lines before it. False at the end, where the blank lines stay pending.
    bool NextLine(QByteArray& unfolded, QByteArray& raw) {
        while (pos_ < text_.size()) {
            const qsizetype start = pos_;
            unfolded = PhysicalLine();
            // A line starting with a space or tab continues the previous one, and only that one
            // character is dropped: "SUMMARY:Buy" followed by "  milk" gives "SUMMARY:Buy milk".
            while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
                unfolded += PhysicalLine().mid(1);
            pending_ += text_.mid(start, pos_ - start);
            if (!unfolded.trimmed().isEmpty()) {
                // Emptying pending_ here keeps these bytes from being written again with the next
                // line.
                raw = std::exchange(pending_, {});
                return true;
            }
        }
        return false;
    }

    QByteArray PhysicalLine() {
        // Counts physical lines, so an error about a folded line names the last line it covers.
        ++lineNumber_;
        const qsizetype newline = text_.indexOf('\n', pos_);
        const qsizetype end = newline < 0 ? text_.size() : newline;
        QByteArray line = text_.mid(pos_, end - pos_);
        if (line.endsWith('\r'))
            line.chop(1);
        // A last line without a newline is accepted and moves the position to the end, which stops
        // NextLine.
        pos_ = newline < 0 ? text_.size() : newline + 1;
        return line;
    }

    void Begin(TICalendarObject& object, std::vector<TICalendarComponent*>& open,
               const QByteArray& name, const QByteArray& raw) {
        TICalendarComponent* component = nullptr;
        if (open.empty()) {
            if (name != "VCALENDAR")
                FailNoCalendar();
            component = &object.calendar_;
        } else {
            // VCALENDAR itself counts as one level, so with a limit of 16 the seventeenth open
            // BEGIN fails. This also bounds the recursion of AppendTo and of copying.
            if (open.size() >= size_t(TICalendarObject::kMaxDepth))
                Fail(QStringLiteral("its components are nested more than %1 deep at line %2.")
                         .arg(TICalendarObject::kMaxDepth)
                         .arg(lineNumber_));
            component = &open.back()->AddComponent(TICalendarComponent(name));
        }
        component->beginLine_ = raw;
        open.push_back(component);
    }

    void End(std::vector<TICalendarComponent*>& open, const QByteArray& name,
             const QByteArray& raw) {
        if (open.empty())
            FailNoCalendar();
        // Both names are in upper case by now, so "end:vtodo" closes "BEGIN:VTODO". Only the
        // innermost component can be closed.
        if (open.back()->Name() != name)
            Fail(QStringLiteral("END:%1 at line %2 closes BEGIN:%3.")
                     .arg(QString::fromUtf8(name))
                     .arg(lineNumber_)
                     .arg(QString::fromUtf8(open.back()->Name())));
        open.back()->endLine_ = raw;
        open.pop_back();
    }

    [[noreturn]] void FailNoCalendar() const {
        Fail(QStringLiteral("it does not begin with BEGIN:VCALENDAR (line %1), so it is no "
                            "calendar object.")
                 .arg(lineNumber_));
    }

    [[noreturn]] void Fail(const QString& why) const {
        throw TError(
            QStringLiteral("Tasklume cannot read the calendar object %1: %2").arg(source_, why));
    }

    // References, not copies: both arguments must outlive the reader, which Parse ensures by using
    // it within one expression.
    const QByteArray& text_;
    const QString& source_;
    qsizetype pos_ = 0;
    int lineNumber_ = 0;
    QByteArray pending_;
};

TICalendarObject TICalendarObject::Parse(const QByteArray& text, const QString& source) {
    return TICalendarReader(text, source).Read();
}

QByteArray TICalendarObject::Serialize() const {
    QByteArray text = before_;
    calendar_.AppendTo(text);
    text += after_;
    return text;
}

const TICalendarComponent* TICalendarObject::Task() const {
    const std::vector<const TICalendarComponent*> tasks = calendar_.Components("VTODO");
    // The order in the text does not decide: an occurrence listed before its recurring task is
    // passed over, and is taken only when each VTODO has a RECURRENCE-ID.
    const auto master =
        std::find_if(tasks.begin(), tasks.end(), [](const TICalendarComponent* task) {
            return !task->FindProperty("RECURRENCE-ID");
        });
    if (master != tasks.end())
        return *master;
    return tasks.empty() ? nullptr : tasks.front();
}

TICalendarComponent* TICalendarObject::Task() {
    // as_const selects the const overload; without it this would call itself endlessly. Casting
    // const away is allowed because this object is not const here.
    return const_cast<TICalendarComponent*>(std::as_const(*this).Task());
}
