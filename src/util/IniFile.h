#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// A reader of INI text in the manner of the classic profile files:
//
//   [Section]
//   Key = value
//
// Section and key names are compared without regard to case; blanks
// around names and values are removed. A line whose first non-blank
// character is ';' or '#' is a comment. Everything after the first '=' is
// the value, taken literally: commas, further '=' signs, quotes and ';'
// stay in it. Lines before the first section, lines without '=' and lines
// with an empty name are ignored. When a key appears twice in a section
// (also across repeated headers of the same section), the first one
// counts. Lines may end in LF or CR LF; a UTF-8 byte order mark is
// skipped. Text that is not UTF-8 is read as windows-1252, the code page
// such files were usually written in.
class TIniFile final {
public:
    // More than this is no settings file; such input is refused whole
    // rather than read in part.
    static constexpr qint64 MaxSize = 1024 * 1024;

    TIniFile() = default;

    // Parses `bytes`; refused (empty) when longer than MaxSize.
    static TIniFile FromBytes(const QByteArray& bytes);
    // Reads the file at `path`; empty when it cannot be read or is longer
    // than MaxSize.
    static TIniFile FromFile(const QString& path);

    // The value of `key` in `section`, or nothing when either is missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
    // A decimal whole number with an optional sign; `fallback` when the key
    // is missing or its value is no such number in the 32-bit range.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;

private:
    // Folded section name -> folded key name -> value.
    QHash<QString, QHash<QString, QString>> sections_;
};
