#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One property of a WebDAV answer, in the few forms CalDAV needs.
struct TDavProperty {
    QString name; // "{namespace}local"
    int status = 200;
    QString text;           // the text of every descendant, as sent
    QStringList hrefs;      // the texts of DAV:href descendants
    QStringList elements;   // the names of every descendant element, "{ns}local"
    QStringList components; // the `name` attributes of CalDAV comp elements
};

// One response element: a resource and its properties.
struct TDavResponse {
    QString href;
    int status = 0; // of the response itself; 0 when it has propstats
    QList<TDavProperty> properties;

    const TDavProperty* Find(const QString& name) const; // found with status 200
};

struct TDavMultistatus {
    QList<TDavResponse> responses;
    QString syncToken;
    QString error; // empty when the answer was read
};

namespace DavXml {
inline const QString kDav = QStringLiteral("DAV:");
inline const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");
inline const QString kCalendarServer = QStringLiteral("http://calendarserver.org/ns/");
inline const QString kApple = QStringLiteral("http://apple.com/ns/ical/");

QString Name(const QString& ns, const char* local);

// Reads a 207 answer. A document type declaration is refused, so that no
// entity is ever expanded. Safe to call on any thread.
TDavMultistatus ParseMultistatus(const QByteArray& xml);
// The status number of an HTTP status line ("HTTP/1.1 404 Not Found").
int StatusOfLine(const QString& line);
} // namespace DavXml
