#include "data/XmlDocument.h"

#include "util/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>
#include <functional>

namespace {

// Limits that keep a damaged or hostile file from exhausting memory or
// time; a real task file stays far below each of them.
constexpr qint64 kMaxFileSize = qint64(1) << 30;
constexpr int kMaxDepth = 256;
constexpr size_t kMaxTextLength = size_t(16) << 20;

// A text that comes first in an element is kept in the element's own node
// rather than in a node of its own: a task file is mostly such texts, so
// this saves a third of the tree's memory and of the time to build it.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_doctype | pugi::parse_embed_pcdata;

QString NativePath(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// Streams the serialised tree to a sink, turning every line break (CR, LF
// or CR LF) into CR LF and ending the output with CR LF.
class CrLfWriter final : public pugi::xml_writer {
public:
    using Sink = std::function<bool(const char*, size_t)>;
    explicit CrLfWriter(Sink sink) : sink_(std::move(sink)) { buffer_.reserve(kBufferSize); }

    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        const char* const end = p + size;
        // Each search runs again only once the scan has passed its result.
        const char* lf = Find(p, end, '\n');
        const char* cr = Find(p, end, '\r');
        while (p < end) {
            if (lf && lf < p)
                lf = Find(p, end, '\n');
            if (cr && cr < p)
                cr = Find(p, end, '\r');
            const char* brk = !lf ? cr : !cr ? lf : std::min(lf, cr);
            if (!brk) {
                Append(p, size_t(end - p));
                afterCR_ = false;
                endsWithBreak_ = false;
                return;
            }
            Append(p, size_t(brk - p));
            if (brk > p)
                afterCR_ = false;
            // The LF of a CR LF pair was written with its CR.
            if (!(*brk == '\n' && afterCR_))
                Append("\r\n", 2);
            afterCR_ = *brk == '\r';
            endsWithBreak_ = true;
            p = brk + 1;
        }
    }

    bool Finish() {
        if (!endsWithBreak_)
            Append("\r\n", 2);
        Flush();
        return ok_;
    }

private:
    static constexpr size_t kBufferSize = size_t(1) << 20;

    static const char* Find(const char* from, const char* end, char c) {
        return static_cast<const char*>(std::memchr(from, c, size_t(end - from)));
    }

    void Append(const char* data, size_t size) {
        if (buffer_.size() + size > kBufferSize)
            Flush();
        if (size > kBufferSize) {
            ok_ = ok_ && sink_(data, size);
            return;
        }
        buffer_.append(data, size);
    }
    void Flush() {
        if (!buffer_.empty())
            ok_ = ok_ && sink_(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

    Sink sink_;
    std::string buffer_;
    bool afterCR_ = false;
    bool endsWithBreak_ = false;
    bool ok_ = true;
};

QString TextTooLong() {
    return QStringLiteral("it holds a text longer than %1 MB").arg(kMaxTextLength >> 20);
}

bool HoldsTooLongText(const pugi::xml_node& node) {
    const pugi::xml_node_type type = node.type();
    // Elements hold the texts that come first in them.
    return (type == pugi::node_element || type == pugi::node_pcdata || type == pugi::node_cdata ||
            type == pugi::node_comment) &&
           std::strlen(node.value()) > kMaxTextLength;
}

// Whether no text of the tree can be longer than the limit, told from the
// buffer the parser filled in place: every text ends with a zero byte
// there, so none is longer than the longest run of bytes without one. A
// run as long as the limit holds a whole aligned block of half the limit;
// when every such block holds a zero byte, every text is short enough.
// That takes a few short searches instead of a walk over all texts.
// False says only that the texts must be measured one by one.
bool TextsShortEnough(const pugi::xml_document& tree, const char* buffer, size_t size) {
    // A file in another encoding was converted into a buffer of the
    // parser's own, and `buffer` is gone.
    const char* const name = tree.document_element().name();
    if (std::less<const char*>()(name, buffer) || !std::less<const char*>()(name, buffer + size))
        return false;
    constexpr size_t kBlock = kMaxTextLength / 2;
    for (size_t start = 0; start + kBlock <= size; start += kBlock)
        if (!std::memchr(buffer + start, 0, kBlock))
            return false;
    return true;
}

// Finds the first node, in document order, that goes beyond a limit:
// nested too deep, or (when asked to measure them) a text too long.
class TLimitWalker final : public pugi::xml_tree_walker {
public:
    explicit TLimitWalker(bool measureTexts) : measureTexts_(measureTexts) {}

    bool for_each(pugi::xml_node& node) override {
        // The root element's children are at depth 0 here.
        if (depth() >= kMaxDepth)
            problem =
                QStringLiteral("its elements are nested more than %1 levels deep").arg(kMaxDepth);
        else if (measureTexts_ && HoldsTooLongText(node))
            problem = TextTooLong();
        return problem.isEmpty();
    }

    QString problem;

private:
    bool measureTexts_;
};

// Checks what the parser accepts but the program must not: nesting and
// texts beyond the limits. The parser's own walk visits the nodes far
// faster than one through its public steps.
QString CheckLimits(pugi::xml_node root, bool textsShortEnough) {
    if (!textsShortEnough && HoldsTooLongText(root))
        return TextTooLong();
    TLimitWalker walker(!textsShortEnough);
    root.traverse(walker);
    return walker.problem;
}

// The parser is lenient where XML is not; the file must also have exactly
// one root element and no entity definitions, which could expand without
// bound in other readers and are never written by the program.
QString CheckDocumentLevel(const pugi::xml_document& tree, const std::string& rootName,
                           bool textsShortEnough) {
    int elements = 0;
    for (const pugi::xml_node child : tree.children()) {
        if (child.type() == pugi::node_element)
            ++elements;
        if (child.type() == pugi::node_doctype && std::strstr(child.value(), "<!ENTITY"))
            return QStringLiteral("it defines entities in its document type declaration, "
                                  "which are not accepted");
    }
    if (elements == 0)
        return QStringLiteral("it holds no root element");
    if (elements > 1)
        return QStringLiteral("it holds more than one root element");
    const pugi::xml_node root = tree.document_element();
    if (rootName != root.name())
        return QStringLiteral("its root element is <%1> instead of <%2>")
            .arg(QString::fromUtf8(root.name()), QString::fromStdString(rootName));
    return CheckLimits(root, textsShortEnough);
}

} // namespace

TXMLDocument::TXMLDocument(std::string rootName) : rootName_(std::move(rootName)) {}

TXMLDocument::~TXMLDocument() = default;

pugi::xml_node TXMLDocument::RootElement() const {
    return tree_ ? tree_->document_element() : pugi::xml_node();
}

void TXMLDocument::LoadFromFile(const QString& path) {
    const QString fullPath = NativePath(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw TError(QStringLiteral("Cannot open \"%1\": %2").arg(fullPath, file.errorString()));
    const qint64 size = file.size();
    if (size > kMaxFileSize)
        throw TError(QStringLiteral("Cannot load \"%1\": the file is larger than %2 MB.")
                         .arg(fullPath)
                         .arg(kMaxFileSize >> 20));
    // The parser takes ownership of a buffer from its own allocator and
    // parses it in place, so the file's bytes are held once.
    void* buffer = pugi::get_memory_allocation_function()(size_t(size) + 1);
    if (!buffer)
        throw TError(QStringLiteral("Cannot load \"%1\": out of memory.").arg(fullPath));
    qint64 read = 0;
    while (read < size) {
        const qint64 got = file.read(static_cast<char*>(buffer) + read, size - read);
        if (got <= 0) {
            pugi::get_memory_deallocation_function()(buffer);
            throw TError(QStringLiteral("Cannot read \"%1\": %2")
                             .arg(fullPath, got < 0 ? file.errorString()
                                                    : QStringLiteral("the file was shortened")));
        }
        read += got;
    }
    LoadFromOwnedBuffer(buffer, size_t(size), fullPath);
}

void TXMLDocument::LoadFromText(std::string_view text, const QString& sourceName) {
    void* buffer = pugi::get_memory_allocation_function()(text.size() + 1);
    if (!buffer)
        throw TError(QStringLiteral("Cannot load %1: out of memory.").arg(sourceName));
    std::memcpy(buffer, text.data(), text.size());
    LoadFromOwnedBuffer(buffer, text.size(), sourceName);
}

void TXMLDocument::LoadFromOwnedBuffer(void* buffer, size_t size, const QString& sourceName) {
    auto tree = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result =
        tree->load_buffer_inplace_own(buffer, size, kParseOptions);
    QString problem;
    if (!result)
        problem = QStringLiteral("it is not well-formed XML (%1 at byte %2)")
                      .arg(QString::fromUtf8(result.description()))
                      .arg(result.offset);
    else
        problem = CheckDocumentLevel(
            *tree, rootName_, TextsShortEnough(*tree, static_cast<const char*>(buffer), size));
    if (!problem.isEmpty())
        throw TError(QStringLiteral("Cannot load \"%1\": %2.").arg(sourceName, problem));
    Adopt(std::move(tree));
}

void TXMLDocument::Adopt(std::unique_ptr<pugi::xml_document> tree) {
    itemIndex_.clear();
    tree_ = std::move(tree);
    ++generation_;
    for (TXMLChangeListener* listener : listeners_)
        listener->TreeReplaced();
}

void TXMLDocument::AddListener(TXMLChangeListener* listener) {
    listeners_.push_back(listener);
}

void TXMLDocument::RemoveListener(TXMLChangeListener* listener) {
    std::erase(listeners_, listener);
}

void TXMLDocument::NoteElementChanged(pugi::xml_node element) {
    ++generation_;
    for (TXMLChangeListener* listener : listeners_)
        listener->ElementChanged(element);
}

void TXMLDocument::NoteItemAdded(pugi::xml_node collection, pugi::xml_node item) {
    ++generation_;
    for (TXMLChangeListener* listener : listeners_)
        listener->ItemAdded(collection, item);
}

void TXMLDocument::NoteItemRemoving(pugi::xml_node collection, pugi::xml_node item) {
    ++generation_;
    for (TXMLChangeListener* listener : listeners_)
        listener->ItemRemoving(collection, item);
}

std::vector<pugi::xml_node>& TXMLDocument::ItemIndex(pugi::xml_node collection,
                                                     const char* itemName) {
    auto [entry, created] = itemIndex_.try_emplace(collection.internal_object());
    if (created)
        for (const pugi::xml_node item : collection.children(itemName))
            entry->second.push_back(item);
    return entry->second;
}

void TXMLDocument::SaveToFile(const QString& path) const {
    const QString fullPath = NativePath(path);
    if (!IsLoaded())
        throw TError(QStringLiteral("Cannot save \"%1\": nothing was loaded.").arg(fullPath));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TError(QStringLiteral("Cannot save \"%1\": %2").arg(fullPath, file.errorString()));
    CrLfWriter writer([&file](const char* data, size_t size) {
        return file.write(data, qint64(size)) == qint64(size);
    });
    RootElement().print(writer, "", pugi::format_raw | pugi::format_no_declaration,
                        pugi::encoding_utf8);
    if (!writer.Finish()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw TError(QStringLiteral("Cannot save \"%1\": %2").arg(fullPath, reason));
    }
    if (!file.commit())
        throw TError(QStringLiteral("Cannot save \"%1\": %2").arg(fullPath, file.errorString()));
}

std::string TXMLDocument::SaveToText(size_t expectedSize) const {
    std::string text;
    if (!IsLoaded())
        return text;
    text.reserve(expectedSize);
    CrLfWriter writer([&text](const char* data, size_t size) {
        text.append(data, size);
        return true;
    });
    RootElement().print(writer, "", pugi::format_raw | pugi::format_no_declaration,
                        pugi::encoding_utf8);
    writer.Finish();
    return text;
}

void TXMLDocument::SaveTextToFile(const QString& path, std::string_view text) {
    const QString fullPath = NativePath(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TError(QStringLiteral("Cannot save \"%1\": %2").arg(fullPath, file.errorString()));
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw TError(QStringLiteral("Cannot save \"%1\": %2").arg(fullPath, reason));
    }
    if (!file.commit())
        throw TError(QStringLiteral("Cannot save \"%1\": %2").arg(fullPath, file.errorString()));
}
