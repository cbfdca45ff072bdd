#include "util/IniFile.h"

#include "util/Windows1252.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString Decode(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return Windows1252::Decode(bytes);
}

QString Folded(const QString& name) {
    return name.trimmed().toCaseFolded();
}

} // namespace

TIniFile TIniFile::FromBytes(const QByteArray& bytes) {
    TIniFile ini;
    if (bytes.size() > MaxSize)
        return ini;
    const QString text = Decode(bytes);
    // By name, not by pointer: adding a section may move the others.
    std::optional<QString> section;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            section.reset();
            if (close > 0)
                section = Folded(line.sliced(1, close - 1).toString());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!section || equals < 0)
            continue;
        const QString key = Folded(line.first(equals).toString());
        QHash<QString, QString>& values = ini.sections_[*section];
        if (!key.isEmpty() && !values.contains(key))
            values.insert(key, line.sliced(equals + 1).trimmed().toString());
    }
    return ini;
}

TIniFile TIniFile::FromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte more than allowed tells an oversized file from one of just
    // the allowed size, also where the size is not known in advance.
    const QByteArray bytes = file.read(MaxSize + 1);
    return FromBytes(bytes);
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const {
    const auto found = sections_.constFind(Folded(section));
    if (found == sections_.constEnd())
        return std::nullopt;
    const auto value = found->constFind(Folded(key));
    if (value == found->constEnd())
        return std::nullopt;
    return *value;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& fallback) const {
    return Value(section, key).value_or(fallback);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return fallback;
    bool ok = false;
    const int number = text->toInt(&ok, 10);
    return ok ? number : fallback;
}
