#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One parameter of a content line, such as TZID=Europe/Berlin or
// RELTYPE=SNOOZE. A parameter may hold several values, separated by commas.
struct TICalendarParameter {
    QByteArray name;
    QStringList values;

    friend bool operator==(const TICalendarParameter&, const TICalendarParameter&) = default;
};

// One property of a calendar object: a content line "NAME;PARAM=x:value".
//
// A property read from a server keeps the bytes it came with, folds and line
// ends included, and writes them back unchanged: another program's data
// survives a sync byte for byte. A property made here is written as CR LF
// lines folded at 75 octets.
class TICalendarProperty final {
public:
    // A new property. `value` is in its written form (TEXT already escaped);
    // control characters other than tab are dropped from it and from the
    // parameter values, so that no value can start a line of its own.
    TICalendarProperty(QByteArray name, QByteArray value,
                       std::vector<TICalendarParameter> parameters = {});
    // A property with one TEXT value, escaped.
    static TICalendarProperty Text(QByteArray name, const QString& text,
                                   std::vector<TICalendarParameter> parameters = {});

    // A content line as read: `unfolded` is its logical text, `raw` the
    // bytes it took in the object. A line without a colon is kept as it is
    // and has no name.
    static TICalendarProperty Read(const QByteArray& unfolded, QByteArray raw);

    // The name in upper case; empty for a line that is no property.
    const QByteArray& Name() const { return name_; }
    bool Is(const char* name) const { return name_ == name; }
    // The value as written, escapes and all.
    const QByteArray& Value() const { return value_; }
    // The value read as TEXT.
    QString Text() const;
    // The value read as a comma-separated list of TEXT values (CATEGORIES).
    QStringList TextList() const;

    const std::vector<TICalendarParameter>& Parameters() const { return parameters_; }
    // The first value of the parameter of that name (any case), if present.
    std::optional<QString> Parameter(const char* name) const;

    // Same name, parameters and value: writing one over the other changes
    // nothing that a reader sees.
    bool SaysTheSameAs(const TICalendarProperty& other) const;

    // The bytes this property takes in the object.
    QByteArray Serialized() const;

private:
    TICalendarProperty() = default;

    QByteArray name_;
    std::vector<TICalendarParameter> parameters_;
    QByteArray value_;
    QByteArray raw_; // empty for a property made here
};

namespace ICalendarText {

// TEXT escaping: backslash, semicolon and comma get a backslash, a line
// break (CR LF, LF or CR) becomes "\n". Control characters other than tab
// are dropped: a TEXT value may not hold them.
QByteArray EscapeText(const QString& text);
// The reverse; "\N" is read as "\n", and an unknown escape keeps both
// characters.
QString UnescapeText(QByteArrayView value);
// Splits at commas that are not escaped; each part is unescaped.
QStringList UnescapeTextList(QByteArrayView value);
// A content line as written: CR LF lines of at most 75 octets, each
// continuation starting with a space, never cutting a UTF-8 character.
QByteArray Fold(QByteArrayView line);

// A path as a file: URI, percent-encoded ("file:///home/a%20b.wav"). A
// path that is not absolute keeps its form after "file:", so that it comes
// back as it was.
QByteArray FileUri(const QString& path);
// The path of a file: URI (any host part is dropped); nothing for another
// scheme.
std::optional<QString> PathOfFileUri(QByteArrayView uri);

} // namespace ICalendarText
