#include "sync/ICalendarProperty.h"

#include <QUrl>
#include <utility>

namespace {

constexpr qsizetype kLineOctets = 75;

bool IsControl(char c) {
    return (uchar(c) < 0x20 && c != '\t') || c == 0x7f;
}

QByteArray WithoutControls(QByteArray bytes) {
    bytes.removeIf(IsControl);
    return bytes;
}

QByteArray FormatParameterValue(const QString& value) {
    QByteArray bytes = WithoutControls(value.toUtf8());
    bytes.removeIf([](char c) { return c == '"'; });
    const bool quote = bytes.contains(':') || bytes.contains(';') || bytes.contains(',');
    return quote ? '"' + bytes + '"' : bytes;
}

bool IsContinuationByte(char c) {
    return (uchar(c) & 0xc0) == 0x80;
}

// Reads the parameters that follow the name, up to the colon that starts
// the value. Gives the position of that colon, or -1 when the line has
// none outside quotes.
qsizetype ReadParameters(const QByteArray& line, qsizetype pos,
                         std::vector<TICalendarParameter>& parameters) {
    while (pos < line.size() && line[pos] == ';') {
        TICalendarParameter parameter;
        const qsizetype nameStart = pos + 1;
        pos = nameStart;
        while (pos < line.size() && line[pos] != '=' && line[pos] != ';' && line[pos] != ':')
            ++pos;
        parameter.name = line.mid(nameStart, pos - nameStart).toUpper();
        if (pos < line.size() && line[pos] == '=') {
            do {
                ++pos; // past '=' or ','
                if (pos < line.size() && line[pos] == '"') {
                    const qsizetype close = line.indexOf('"', pos + 1);
                    if (close < 0)
                        return -1;
                    parameter.values << QString::fromUtf8(line.mid(pos + 1, close - pos - 1));
                    pos = close + 1;
                } else {
                    const qsizetype start = pos;
                    while (pos < line.size() && line[pos] != ',' && line[pos] != ';' &&
                           line[pos] != ':')
                        ++pos;
                    parameter.values << QString::fromUtf8(line.mid(start, pos - start));
                }
            } while (pos < line.size() && line[pos] == ',');
        }
        parameters.push_back(std::move(parameter));
    }
    return pos < line.size() && line[pos] == ':' ? pos : -1;
}

} // namespace

TICalendarProperty::TICalendarProperty(QByteArray name, QByteArray value,
                                       std::vector<TICalendarParameter> parameters)
    : name_(WithoutControls(std::move(name)).toUpper()), parameters_(std::move(parameters)),
      value_(WithoutControls(std::move(value))) {
    for (TICalendarParameter& parameter : parameters_)
        parameter.name = WithoutControls(parameter.name).toUpper();
}

TICalendarProperty TICalendarProperty::Text(QByteArray name, const QString& text,
                                            std::vector<TICalendarParameter> parameters) {
    return TICalendarProperty(std::move(name), ICalendarText::EscapeText(text),
                              std::move(parameters));
}

TICalendarProperty TICalendarProperty::Read(const QByteArray& unfolded, QByteArray raw) {
    TICalendarProperty property;
    property.raw_ = std::move(raw);
    qsizetype pos = 0;
    while (pos < unfolded.size() && unfolded[pos] != ';' && unfolded[pos] != ':')
        ++pos;
    const QByteArray name = unfolded.left(pos).toUpper();
    const qsizetype colon = ReadParameters(unfolded, pos, property.parameters_);
    if (colon < 0) {
        property.parameters_.clear();
        return property;
    }
    property.name_ = name;
    property.value_ = unfolded.mid(colon + 1);
    return property;
}

QString TICalendarProperty::Text() const {
    return ICalendarText::UnescapeText(value_);
}

QStringList TICalendarProperty::TextList() const {
    return ICalendarText::UnescapeTextList(value_);
}

std::optional<QString> TICalendarProperty::Parameter(const char* name) const {
    for (const TICalendarParameter& parameter : parameters_) {
        if (parameter.name == name)
            return parameter.values.value(0);
    }
    return std::nullopt;
}

bool TICalendarProperty::SaysTheSameAs(const TICalendarProperty& other) const {
    return name_ == other.name_ && value_ == other.value_ && parameters_ == other.parameters_;
}

QByteArray TICalendarProperty::Serialized() const {
    if (!raw_.isEmpty())
        return raw_;
    QByteArray line = name_;
    for (const TICalendarParameter& parameter : parameters_) {
        line += ';' + parameter.name;
        for (qsizetype i = 0; i < parameter.values.size(); ++i)
            line += (i == 0 ? '=' : ',') + FormatParameterValue(parameter.values[i]);
    }
    line += ':' + value_;
    return ICalendarText::Fold(line);
}

namespace ICalendarText {

QByteArray EscapeText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size() + utf8.size() / 8);
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\\' || c == ';' || c == ',') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r' || c == '\n') {
            escaped += "\\n";
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
        } else if (!IsControl(c)) {
            escaped += c;
        }
    }
    return escaped;
}

QString UnescapeText(QByteArrayView value) {
    QByteArray text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const char next = value[++i];
        if (next == 'n' || next == 'N') {
            text += '\n';
        } else if (next == '\\' || next == ';' || next == ',') {
            text += next;
        } else {
            text += c;
            text += next;
        }
    }
    return QString::fromUtf8(text);
}

QStringList UnescapeTextList(QByteArrayView value) {
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == ',') {
            parts << UnescapeText(value.sliced(start, i - start));
            start = i + 1;
        }
    }
    parts << UnescapeText(value.sliced(std::min(start, value.size())));
    return parts;
}

QByteArray Fold(QByteArrayView line) {
    QByteArray folded;
    qsizetype pos = 0;
    qsizetype room = kLineOctets;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        while (cut > pos && IsContinuationByte(line[cut]))
            --cut;
        if (cut == pos) // no character starts in reach: not UTF-8, cut anywhere
            cut = pos + room;
        folded += line.sliced(pos, cut - pos);
        folded += "\r\n ";
        pos = cut;
        room = kLineOctets - 1; // the leading space counts
    }
    folded += line.sliced(pos);
    folded += "\r\n";
    return folded;
}

QByteArray FileUri(const QString& path) {
    const QByteArray encoded = QUrl::toPercentEncoding(path, "/");
    return path.startsWith(QLatin1Char('/')) ? "file://" + encoded : "file:" + encoded;
}

std::optional<QString> PathOfFileUri(QByteArrayView uri) {
    uri = uri.trimmed();
    if (uri.size() < 5 || QByteArrayView(uri.first(5)).compare("file:", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QByteArrayView path = uri.sliced(5);
    if (path.startsWith("//")) {
        const qsizetype slash = path.indexOf('/', 2);
        path = slash < 0 ? QByteArrayView() : path.sliced(slash);
    }
    return QUrl::fromPercentEncoding(path.toByteArray());
}

} // namespace ICalendarText
