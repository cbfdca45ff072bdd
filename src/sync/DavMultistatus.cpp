#include "sync/DavMultistatus.h"

#include <QXmlStreamReader>

namespace DavXml {

QString Name(const QString& ns, const char* local) {
    return QLatin1Char('{') + ns + QLatin1Char('}') + QLatin1String(local);
}

int StatusOfLine(const QString& line) {
    const QStringList parts = line.simplified().split(QLatin1Char(' '));
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

namespace {

QString NameOf(const QXmlStreamReader& xml) {
    return QLatin1Char('{') + xml.namespaceUri().toString() + QLatin1Char('}') +
           xml.name().toString();
}

bool Is(const QXmlStreamReader& xml, const QString& ns, const char* local) {
    return xml.namespaceUri() == ns && xml.name() == QLatin1String(local);
}

// Reads the property the reader stands on, up to its end element.
TDavProperty ReadProperty(QXmlStreamReader& xml) {
    TDavProperty property;
    property.name = NameOf(xml);
    int depth = 1;
    QString href;
    bool inHref = false;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            property.elements.append(NameOf(xml));
            inHref = Is(xml, kDav, "href");
            if (Is(xml, kCalDav, "comp"))
                property.components.append(
                    xml.attributes().value(QLatin1String("name")).toString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (inHref)
                property.hrefs.append(href.trimmed());
            inHref = false;
            href.clear();
            break;
        case QXmlStreamReader::Characters:
            property.text += xml.text();
            if (inHref)
                href += xml.text();
            break;
        default:
            break;
        }
    }
    return property;
}

void ReadPropstat(QXmlStreamReader& xml, TDavResponse& response) {
    QList<TDavProperty> properties;
    int status = 200;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "prop")) {
            while (xml.readNextStartElement())
                properties.append(ReadProperty(xml));
        } else if (Is(xml, kDav, "status")) {
            status = StatusOfLine(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    for (TDavProperty& property : properties) {
        property.status = status;
        response.properties.append(std::move(property));
    }
}

TDavResponse ReadResponse(QXmlStreamReader& xml) {
    TDavResponse response;
    while (xml.readNextStartElement()) {
        if (Is(xml, kDav, "href"))
            response.href = xml.readElementText().trimmed();
        else if (Is(xml, kDav, "status"))
            response.status = StatusOfLine(xml.readElementText());
        else if (Is(xml, kDav, "propstat"))
            ReadPropstat(xml, response);
        else
            xml.skipCurrentElement();
    }
    return response;
}

} // namespace

TDavMultistatus ParseMultistatus(const QByteArray& text) {
    TDavMultistatus result;
    QXmlStreamReader xml(text);
    // A DTD is the only way to declare entities: none is read at all.
    while (!xml.atEnd() && !xml.isStartElement()) {
        if (xml.readNext() == QXmlStreamReader::DTD) {
            result.error = QStringLiteral("The server's answer declares a document type, which "
                                          "Tasklume does not read.");
            return result;
        }
    }
    if (!xml.hasError() && !Is(xml, kDav, "multistatus")) {
        result.error = QStringLiteral("The server's answer is no WebDAV multistatus.");
        return result;
    }
    while (!xml.hasError() && xml.readNextStartElement()) {
        if (Is(xml, kDav, "response"))
            result.responses.append(ReadResponse(xml));
        else if (Is(xml, kDav, "sync-token"))
            result.syncToken = xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    if (xml.hasError())
        result.error = QStringLiteral("The server's answer is not well-formed XML (line %1: %2).")
                           .arg(xml.lineNumber())
                           .arg(xml.errorString());
    return result;
}

} // namespace DavXml

const TDavProperty* TDavResponse::Find(const QString& name) const {
    for (const TDavProperty& property : properties)
        if (property.name == name && property.status == 200)
            return &property;
    return nullptr;
}
