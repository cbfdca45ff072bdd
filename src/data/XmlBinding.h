#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

class TXMLDocument;

// The text an element holds when it holds at most one piece of text (empty
// when it holds nothing); nothing when it holds more (child elements,
// comments, several pieces). The parser keeps a text that comes first in
// the element itself, so a piece of text is either that or one child.
std::optional<std::string_view> TextContent(pugi::xml_node element);

// The text of `element`'s first child named `name` when that child exists
// and holds at most one piece of text; nothing otherwise. Unlike the reads
// of the binding classes it never changes the tree.
std::optional<std::string_view> PresentText(pugi::xml_node element, const char* name);
// The same as a string.
std::optional<QString> PresentString(pugi::xml_node element, const char* name);

// A binding object: a light handle onto one element of a document. Copies
// are cheap and compare equal when they stand for the same element, so a
// task is identified by its element and never by its field values.
//
// Every leaf read and write names its child element: the first child of
// that name is used, and a missing one is created empty at the end. A read
// of a child whose content is not one piece of text fails, and so does a
// number that cannot be converted; both raise TError.
class TXMLNode {
public:
    TXMLNode() = default;
    TXMLNode(pugi::xml_node element, TXMLDocument* document)
        : element_(element), document_(document) {}

    pugi::xml_node Element() const { return element_; }
    TXMLDocument* Document() const { return document_; }
    bool IsNull() const { return !element_; }
    explicit operator bool() const { return bool(element_); }

    // A plain node object for a child without typed operations.
    TXMLNode ChildNode(const char* name) const { return {FindOrAppendChild(name), document_}; }

    friend bool operator==(const TXMLNode& a, const TXMLNode& b) {
        return a.element_ == b.element_;
    }

protected:
    pugi::xml_node FindOrAppendChild(const char* name) const;

    // The raw text of a child, valid until the document changes.
    std::string_view ReadRaw(const char* name) const;
    QString ReadText(const char* name) const;
    int ReadInteger(const char* name) const;
    bool ReadFlag(const char* name) const;
    int ReadDayNumber(const char* name) const { return ReadInteger(name); }
    double ReadDateTime(const char* name) const;

    void WriteText(const char* name, const QString& value) const;
    void WriteInteger(const char* name, int value) const;
    void WriteFlag(const char* name, bool value) const;
    void WriteDayNumber(const char* name, int value) const { WriteInteger(name, value); }
    void WriteDateTime(const char* name, double value) const;
    // Removes every child of that name; nothing when there is none.
    void RemoveChildren(const char* name) const;

    template <class Binding> Binding ChildObject(const char* name) const {
        return Binding(FindOrAppendChild(name), document_);
    }

private:
    void WriteRaw(const char* name, std::string_view text) const;
    std::string PathOf(const char* name) const;

    pugi::xml_node element_;
    TXMLDocument* document_ = nullptr;
};

// Shared implementation of the collection operations, independent of the
// item type.
namespace XmlCollection {
const std::vector<pugi::xml_node>& Items(const TXMLNode& collection, const char* itemName);
pugi::xml_node ItemAt(const TXMLNode& collection, const char* itemName, int index);
pugi::xml_node Add(const TXMLNode& collection, const char* itemName);
void Delete(const TXMLNode& collection, const char* itemName, int index);
int Remove(const TXMLNode& collection, const char* itemName, pugi::xml_node item);
void Clear(const TXMLNode& collection, const char* itemName);
int RemoveWhere(const TXMLNode& collection, const char* itemName,
                const std::function<bool(pugi::xml_node)>& remove);
} // namespace XmlCollection

// A collection element: its items are the children named Item::kElementName,
// in document order. Children of other names are not items and are left
// alone by every operation here.
template <class Item> class TXMLCollection : public TXMLNode {
public:
    using TXMLNode::TXMLNode;

    int Count() const { return int(Items().size()); }
    // Fails (TError) outside 0 ... Count - 1.
    Item At(int index) const { return Item(ItemElement(index), Document()); }
    // Appends a new, empty item as the last child of the collection.
    Item Add() const { return Item(AddItemElement(Item::kElementName), Document()); }
    void Delete(int index) const;
    // Removes the item's element; gives the position it had.
    int Remove(const Item& item) const;
    void Clear() const;
    // Removes, in one pass, every item for which `remove(item)` is true;
    // the others keep their order. Gives the number removed.
    template <class Predicate> int RemoveWhere(Predicate remove) const {
        return XmlCollection::RemoveWhere(*this, Item::kElementName, [&](pugi::xml_node element) {
            return remove(Item(element, Document()));
        });
    }

    // The item elements in document order, valid until the next change of
    // this collection.
    const std::vector<pugi::xml_node>& Items() const;

private:
    pugi::xml_node ItemElement(int index) const;
    pugi::xml_node AddItemElement(const char* itemName) const;
};



template <class Item> const std::vector<pugi::xml_node>& TXMLCollection<Item>::Items() const {
    return XmlCollection::Items(*this, Item::kElementName);
}
template <class Item> pugi::xml_node TXMLCollection<Item>::ItemElement(int index) const {
    return XmlCollection::ItemAt(*this, Item::kElementName, index);
}
template <class Item> pugi::xml_node TXMLCollection<Item>::AddItemElement(const char* name) const {
    return XmlCollection::Add(*this, name);
}
template <class Item> void TXMLCollection<Item>::Delete(int index) const {
    XmlCollection::Delete(*this, Item::kElementName, index);
}
template <class Item> int TXMLCollection<Item>::Remove(const Item& item) const {
    return XmlCollection::Remove(*this, Item::kElementName, item.Element());
}
template <class Item> void TXMLCollection<Item>::Clear() const {
    XmlCollection::Clear(*this, Item::kElementName);
}
