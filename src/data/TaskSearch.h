#pragma once

// Searching the tasks for a text in their subject or notes.
//
// The search ignores the case of the letters A to Z only: every other
// character, accented letters included, must match exactly. On UTF-8 this
// folding touches single bytes only (every byte of a multi-byte character
// is 0x80 or above), so the search runs on the document's own UTF-8 text
// without converting it.

#include "data/ToDoU.h"

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

// A search text prepared once for many scans: its UTF-8 with A to Z folded
// to a to z.
class TSearchPhrase {
public:
    explicit TSearchPhrase(const QString& phrase);

    // Whether the phrase occurs anywhere in `utf8Text`, letter case of A to
    // Z ignored. The empty phrase occurs in every text.
    bool FoundIn(std::string_view utf8Text) const;

    bool IsEmpty() const { return folded_.empty(); }

private:
    std::string folded_;
    // Set when the phrase holds a lone surrogate: no stored text can
    // contain it, since texts are stored as valid UTF-8.
    bool unmatchable_ = false;
};

// Whether `phrase` occurs in `text`, letter case of A to Z ignored.
bool TextContains(const QString& text, const QString& phrase);

// The subject is tested first, then the notes (`Description`).
bool TaskMatches(const TXMLToDoType& task, const TSearchPhrase& phrase);

// Every task of the document that matches, in document order: all tabs,
// all categories, finished or not. A field that cannot be read raises
// TError.
std::vector<TXMLToDoType> RunSearch(const TXMLTaskDataType& taskData, const QString& phrase);

// The texts searched for during the run, in order of first use, one entry
// per text whatever its letter case (the first spelling stays).
class TSearchHistory {
public:
    // Appends `text` unless an entry equals it ignoring letter case; true
    // when appended.
    bool Add(const QString& text);
    const QStringList& Entries() const { return entries_; }

private:
    QStringList entries_;
};
