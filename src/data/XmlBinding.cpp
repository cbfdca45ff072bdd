/*
 * Reads and writes values as the text of named child elements in a pugixml tree, and keeps lists
 * of like-named items in step with that tree. The Read and Write methods reach the child through
 * FindOrAppendChild, so even a read adds a missing one, while PresentText and PresentString leave
 * the tree alone. Writes pass through WriteRaw, which tells the document of the change. The
 * XmlCollection functions work on the item index held by the document: whatever they add to or
 * remove from the tree must also be changed there, or positions stop matching elements.
 */
#include "data/XmlBinding.h"

#include "data/ValueForms.h"
#include "data/XmlDocument.h"
#include "util/Error.h"

#include <cstring>

namespace {

QString QuotedName(std::string_view path) {
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(path.data(), qsizetype(path.size())));
}

// XML 1.0 cannot hold most control characters; a file holding one could not
// be read back, so they are left out when a text is stored.
bool IsAllowedInXml(char32_t c) {
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Filters whole code points, not UTF-16 units: a character beyond U+FFFF is stored as two
// surrogates, which the surrogate test would drop one by one. A text "a", U+0001, "b" is stored as
// "ab".
std::string XmlSafeUtf8(const QString& value) {
    const QList<uint> codePoints = value.toUcs4();
    bool clean = std::all_of(codePoints.begin(), codePoints.end(),
                             [](uint c) { return IsAllowedInXml(c); });
    if (clean)
        return value.toStdString();
    QList<uint> kept;
    kept.reserve(codePoints.size());
    for (uint c : codePoints)
        if (IsAllowedInXml(c))
            kept.append(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size())
        .toStdString();
}

} // namespace

// Gives an empty text for an element without content, and nullopt when the content is not exactly
// one text or CDATA piece. The view points into the tree, so it must not be used after the element
// is changed or removed.
std::optional<std::string_view> TextContent(pugi::xml_node element) {
    const pugi::xml_node content = element.first_child();
    const char* const embedded = element.value();
    // The parser can keep an element's text in the element itself; any child beside it then makes
    // a second piece.
    if (*embedded)
        return content ? std::nullopt : std::optional<std::string_view>(embedded);
    if (!content)
        return std::string_view();
    const bool isText = content.type() == pugi::node_pcdata || content.type() == pugi::node_cdata;
    if (!isText || content.next_sibling())
        return std::nullopt;
    return std::string_view(content.value());
}

// nullopt stands for two cases: there is no such child, or its content is not a single text.
// Unlike ReadRaw, it neither adds the child nor raises.
std::optional<std::string_view> PresentText(pugi::xml_node element, const char* name) {
    const pugi::xml_node child = element.child(name);
    if (!child)
        return std::nullopt;
    return TextContent(child);
}

std::optional<QString> PresentString(pugi::xml_node element, const char* name) {
    const std::optional<std::string_view> text = PresentText(element, name);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

// Const only as regards this object: the tree may gain an empty child, and the document, if there
// is one, is then told.
pugi::xml_node TXMLNode::FindOrAppendChild(const char* name) const {
    if (!element_)
        throw TError(QStringLiteral("Cannot reach %1: its parent element no longer exists.")
                         .arg(QuotedName(name)));
    // A copy of the handle, which still refers to the same node; append_child cannot be called on
    // the const member.
    pugi::xml_node element = element_;
    pugi::xml_node child = element.child(name);
    if (!child) {
        child = element.append_child(name);
        if (document_)
            document_->NoteElementChanged(element);
    }
    return child;
}

std::string TXMLNode::PathOf(const char* name) const {
    std::string path = element_.name();
    path += '/';
    path += name;
    return path;
}

// A missing child is added and read as empty text. ReadText then returns an empty string, whereas
// ReadInteger, ReadFlag and ReadDateTime raise, since an empty text is no number.
std::string_view TXMLNode::ReadRaw(const char* name) const {
    const std::optional<std::string_view> text = TextContent(FindOrAppendChild(name));
    if (!text)
        throw TError(QStringLiteral("Cannot read %1: the element holds more than one piece of "
                                    "text (child elements or comments).")
                         .arg(QuotedName(PathOf(name))));
    return *text;
}

QString TXMLNode::ReadText(const char* name) const {
    const std::string_view raw = ReadRaw(name);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// The element's path is put together only for the message of a failure:
// reads of well-formed values, by far the most, allocate nothing.
int TXMLNode::ReadInteger(const char* name) const {
    const std::string_view raw = ReadRaw(name);
    int value = 0;
    if (ValueForms::TryParseInteger(raw, value))
        return value;
    return ValueForms::ParseInteger(raw, PathOf(name));
}

bool TXMLNode::ReadFlag(const char* name) const { return ReadInteger(name) != 0; }

double TXMLNode::ReadDateTime(const char* name) const {
    return ValueForms::ParseDateTime(ReadRaw(name), PathOf(name));
}

// Removes every child of that name, not just the first. The document is told once, before the
// first removal, and not at all when there is nothing to remove.
void TXMLNode::RemoveChildren(const char* name) const {
    if (!element_.child(name))
        return;
    if (document_)
        document_->NoteElementChanged(element_);
    pugi::xml_node element = element_;
    while (element.remove_child(name)) {
    }
}

// Leaves the child with `text` as its single piece of content, whatever it held before, so that
// TextContent can read it back. The document is told before the old text is replaced.
void TXMLNode::WriteRaw(const char* name, std::string_view text) const {
    pugi::xml_node child = FindOrAppendChild(name);
    if (document_)
        document_->NoteElementChanged(element_);
    pugi::xml_node content = child.first_child();
    if (*child.value()) {
        // A text the parser kept in the element itself.
        if (!content) {
            child.text().set(text.data(), text.size());
            return;
        }
        // Text in the element and children beside it: the element's own text is emptied here, and
        // the children are dealt with below.
        child.text().set("");
    }
    // Only a lone plain text node is reused. A CDATA section, child elements or several pieces are
    // removed and replaced by one new text node, or by nothing if the text is empty.
    const bool singleText = content && content.type() == pugi::node_pcdata && !content.next_sibling();
    if (!singleText) {
        while (child.first_child())
            child.remove_child(child.first_child());
        if (text.empty())
            return;
        content = child.append_child(pugi::node_pcdata);
    }
    content.set_value(text.data(), text.size());
}

void TXMLNode::WriteText(const char* name, const QString& value) const {
    WriteRaw(name, XmlSafeUtf8(value));
}

void TXMLNode::WriteInteger(const char* name, int value) const {
    WriteRaw(name, ValueForms::FormatInteger(value));
}

void TXMLNode::WriteFlag(const char* name, bool value) const {
    WriteRaw(name, ValueForms::FormatFlag(value));
}

void TXMLNode::WriteDateTime(const char* name, double value) const {
    WriteRaw(name, ValueForms::FormatDateTime(value));
}

namespace XmlCollection {

namespace {
// Stricter than the TXMLNode methods, which work without a document: the item index and the
// notices to listeners both come from it.
void CheckAttached(const TXMLNode& collection) {
    if (!collection.Element() || !collection.Document())
        throw TError(QStringLiteral("The list no longer exists in the document."));
}

// The item index of a collection about to change.
std::vector<pugi::xml_node>& ChangingItems(const TXMLNode& collection, const char* itemName) {
    CheckAttached(collection);
    return collection.Document()->ItemIndex(collection.Element(), itemName);
}

// Tells the listeners first, while the item is still whole.
void RemoveItemElement(const TXMLNode& collection, pugi::xml_node item) {
    collection.Document()->NoteItemRemoving(collection.Element(), item);
    pugi::xml_node element = collection.Element();
    element.remove_child(item);
}
} // namespace

// Returns the index itself, not a copy, so adding or removing items changes it under a caller that
// is looping over it.
const std::vector<pugi::xml_node>& Items(const TXMLNode& collection, const char* itemName) {
    CheckAttached(collection);
    return collection.Document()->ItemIndex(collection.Element(), itemName);
}

pugi::xml_node ItemAt(const TXMLNode& collection, const char* itemName, int index) {
    const std::vector<pugi::xml_node>& items = Items(collection, itemName);
    if (index < 0 || size_t(index) >= items.size())
        throw TError(QStringLiteral("List index out of bounds (%1): the list of %2 holds %3 items.")
                         .arg(index)
                         .arg(QuotedName(itemName))
                         .arg(items.size()));
    return items[size_t(index)];
}

pugi::xml_node Add(const TXMLNode& collection, const char* itemName) {
    // Fetched before the append: an index built from the tree afterwards would already hold the
    // new item, and push_back would list it twice.
    std::vector<pugi::xml_node>& items = ChangingItems(collection, itemName);
    pugi::xml_node element = collection.Element();
    const pugi::xml_node item = element.append_child(itemName);
    items.push_back(item);
    collection.Document()->NoteItemAdded(element, item);
    return item;
}

void Delete(const TXMLNode& collection, const char* itemName, int index) {
    // Checks the range and copies the handle, which is still needed after its entry has left the
    // index.
    const pugi::xml_node item = ItemAt(collection, itemName, index);
    std::vector<pugi::xml_node>& items = ChangingItems(collection, itemName);
    items.erase(items.begin() + index);
    RemoveItemElement(collection, item);
}

// Finds the item by node identity, not by content, and returns the position it had: taking B out
// of A, B, C returns 1. An item that is not listed raises before anything is changed.
int Remove(const TXMLNode& collection, const char* itemName, pugi::xml_node item) {
    std::vector<pugi::xml_node>& items = ChangingItems(collection, itemName);
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end())
        throw TError(QStringLiteral("The item to remove is not in the list of %1.")
                         .arg(QuotedName(itemName)));
    const int position = int(found - items.begin());
    items.erase(found);
    RemoveItemElement(collection, item);
    return position;
}

// Removes only the indexed items, telling the document of each; other children of the collection
// element stay.
void Clear(const TXMLNode& collection, const char* itemName) {
    std::vector<pugi::xml_node>& items = ChangingItems(collection, itemName);
    // Emptied from the end, so that the index matches the tree at every step.
    while (!items.empty()) {
        const pugi::xml_node item = items.back();
        items.pop_back();
        RemoveItemElement(collection, item);
    }
}

// Removes the items for which `remove` answers true, in one pass, and returns how many went. The
// index is replaced only at the end and until then still lists removed items, so `remove` must not
// look items up through it.
int RemoveWhere(const TXMLNode& collection, const char* itemName,
                const std::function<bool(pugi::xml_node)>& remove) {
    std::vector<pugi::xml_node>& items = ChangingItems(collection, itemName);
    std::vector<pugi::xml_node> kept;
    // Room for every item, so neither the loop nor the handler below has to allocate.
    kept.reserve(items.size());
    size_t next = 0;
    try {
        for (; next < items.size(); ++next) {
            if (remove(items[next]))
                RemoveItemElement(collection, items[next]);
            else
                kept.push_back(items[next]);
        }
    } catch (...) {
        // The items not yet looked at stay; the index keeps matching the tree.
        kept.insert(kept.end(), items.begin() + std::ptrdiff_t(next), items.end());
        // If `remove` takes out items 0 and 2 of five and throws at 3, `kept` holds item 1 and
        // gains 3 and 4.
        items = std::move(kept);
        throw;
    }
    // Counted before the move, which replaces the old list.
    const int removed = int(items.size() - kept.size());
    items = std::move(kept);
    return removed;
}

} // namespace XmlCollection
