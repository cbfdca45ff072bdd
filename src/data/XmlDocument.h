#pragma once

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Told of each change made through the binding layer as it is made, so
// that what is derived from a few elements (the armed reminders, the tasks
// changed since the last sync) can follow them without reading the whole
// tree again.
class TXMLChangeListener {
public:
    // A child of `element` was created, written or emptied.
    virtual void ElementChanged(pugi::xml_node element) = 0;
    virtual void ItemAdded(pugi::xml_node collection, pugi::xml_node item) = 0;
    // `item` is about to leave `collection`; it is still whole.
    virtual void ItemRemoving(pugi::xml_node collection, pugi::xml_node item) = 0;
    // A load replaced the whole tree.
    virtual void TreeReplaced() = 0;

protected:
    ~TXMLChangeListener() = default;
};

// A parsed data file: the element tree that every window reads and changes
// in place, and the only copy of the data while the program runs.
//
// Loading checks that the file is well-formed XML with the expected root
// element; nothing below the root is checked until it is read. Saving
// writes the root element and its subtree (no declaration, no
// indentation, UTF-8, every line break as CR LF) through a temporary file
// that replaces the old one only when complete.
class TXMLDocument {
public:
    explicit TXMLDocument(std::string rootName);
    virtual ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    // Both raise TError with a message naming the file and the reason. On
    // failure the document keeps what it held before. The text that comes
    // first in an element is kept in the element's own node (pugixml's
    // parse_embed_pcdata), a third less memory than a node per text;
    // TextContent (XmlBinding.h) reads an element's text in either form.
    void LoadFromFile(const QString& path);
    void LoadFromText(std::string_view text, const QString& sourceName = QStringLiteral("text"));

    // Raises TError naming the full path and the system's reason. On
    // failure the old file is left whole.
    void SaveToFile(const QString& path) const;
    // The exact bytes SaveToFile writes. Room for `expectedSize` bytes is
    // made at once: growing a text of megabytes step by step costs more
    // than writing it.
    std::string SaveToText(size_t expectedSize = 0) const;
    // Writes such bytes as SaveToFile does, so that the tree is read on its
    // own thread and the file written on another. Safe on any thread.
    static void SaveTextToFile(const QString& path, std::string_view text);

    bool IsLoaded() const { return bool(RootElement()); }
    const std::string& RootName() const { return rootName_; }
    pugi::xml_node RootElement() const;

    // The item elements of a collection element, kept by the collection
    // operations so that positional access stays cheap.
    std::vector<pugi::xml_node>& ItemIndex(pugi::xml_node collection, const char* itemName);

    // Counts the changes made through the binding layer (loads included),
    // so that values derived from the tree know when to be read again.
    quint64 Generation() const { return generation_; }

    // Listeners are told of every change until they are removed; a
    // listener must not change the tree while it is being told.
    void AddListener(TXMLChangeListener* listener);
    void RemoveListener(TXMLChangeListener* listener);

    // The binding layer reports its changes here.
    void NoteElementChanged(pugi::xml_node element);
    void NoteItemAdded(pugi::xml_node collection, pugi::xml_node item);
    void NoteItemRemoving(pugi::xml_node collection, pugi::xml_node item);

private:
    void LoadFromOwnedBuffer(void* buffer, size_t size, const QString& sourceName);
    void Adopt(std::unique_ptr<pugi::xml_document> tree);

    std::string rootName_;
    std::unique_ptr<pugi::xml_document> tree_;
    std::unordered_map<pugi::xml_node_struct*, std::vector<pugi::xml_node>> itemIndex_;
    quint64 generation_ = 0;
    std::vector<TXMLChangeListener*> listeners_;
};
