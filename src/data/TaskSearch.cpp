/*
 * Searches tasks by comparing UTF-8 bytes through a fold table built at compile time. The phrase
 * is folded once, in TSearchPhrase, while the searched text is folded byte by byte during the
 * scan, so no copy of it is made. RunSearch prepares one phrase and tests each task with it.
 */
#include "data/TaskSearch.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] =
            (c >= 'A' && c <= 'Z') ? (unsigned char)(c - 'A' + 'a') : (unsigned char)c;
    return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

unsigned char Fold(char c) {
    // The cast matters where char is signed: a byte of 0x80 or above would otherwise give a
    // negative index.
    return kFold[(unsigned char)c];
}

std::string FoldedUtf8(const QString& text) {
    std::string utf8 = text.toStdString();
    for (char& c : utf8)
        c = char(Fold(c));
    return utf8;
}

} // namespace

// Validity is read from the original phrase, because the conversion to UTF-8 replaces a lone
// surrogate with another character, which could then match by accident.
TSearchPhrase::TSearchPhrase(const QString& phrase)
    : folded_(FoldedUtf8(phrase)), unmatchable_(!phrase.isValidUtf16()) {}

bool TSearchPhrase::FoundIn(std::string_view utf8Text) const {
    if (unmatchable_)
        return false;
    const size_t length = folded_.size();
    if (length == 0)
        return true;
    // Keeps the subtraction for lastStart from wrapping below zero. With 5 bytes of text and a
    // phrase of 3, the starts tried are 0, 1 and 2.
    if (utf8Text.size() < length)
        return false;
    const unsigned char first = (unsigned char)folded_[0];
    const char* const rest = folded_.data() + 1;
    const char* text = utf8Text.data();
    const char* const lastStart = text + (utf8Text.size() - length);
    for (const char* start = text; start <= lastStart; ++start) {
        if (Fold(*start) != first)
            continue;
        const char* candidate = start + 1;
        // The phrase is folded already, so only the text's byte is folded here. For a phrase of
        // one byte the range is empty and the first byte decides.
        if (std::equal(rest, rest + length - 1, candidate,
                       [](char wanted, char c) { return wanted == char(Fold(c)); }))
            return true;
    }
    return false;
}

bool TextContains(const QString& text, const QString& phrase) {
    // Held in a local because FoundIn takes only a view of it.
    const std::string utf8 = text.toStdString();
    return TSearchPhrase(phrase).FoundIn(utf8);
}

bool TaskMatches(const TXMLToDoType& task, const TSearchPhrase& phrase) {
    return phrase.FoundIn(task.RawSubject()) || phrase.FoundIn(task.RawDescription());
}

std::vector<TXMLToDoType> RunSearch(const TXMLTaskDataType& taskData, const QString& phrase) {
    const TSearchPhrase prepared(phrase);
    std::vector<TXMLToDoType> found;
    for (const pugi::xml_node element : taskData.Items()) {
        const TXMLToDoType task(element, taskData.Document());
        if (TaskMatches(task, prepared))
            found.push_back(task);
    }
    return found;
}

bool TSearchHistory::Add(const QString& text) {
    // This comparison ignores the case of accented letters too, unlike the search itself, so two
    // spellings that search differently can share one entry.
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const QString& entry) {
        return entry.compare(text, Qt::CaseInsensitive) == 0;
    });
    if (known)
        return false;
    entries_.append(text);
    return true;
}
