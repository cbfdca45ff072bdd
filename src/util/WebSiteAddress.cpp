#include "util/WebSiteAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The longest name the domain name system allows, with a port.
constexpr qsizetype kMaxHostLength = 253 + 6;

const QRegularExpression& HostPattern() {
    // Labels of letters, digits, '-' and '_', not starting or ending with
    // '-' or '_', joined by single dots; or an IPv6 address in brackets.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:(?:[\p{L}\p{N}](?:[\p{L}\p{N}_-]*[\p{L}\p{N}])?)"
                       R"((?:\.[\p{L}\p{N}](?:[\p{L}\p{N}_-]*[\p{L}\p{N}])?)*\.?))"
                       R"(|\[[0-9A-Fa-f:.]+\])(?::(\d{1,5}))?$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

bool IsWebSiteHost(const QString& host) {
    if (host.size() > kMaxHostLength)
        return false;
    const QRegularExpressionMatch match = HostPattern().match(host);
    if (!match.hasMatch())
        return false;
    if (match.hasCaptured(1)) {
        const int port = match.captured(1).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    // The parser that will carry the request has the last word, on IPv6
    // forms and international names above all.
    const QUrl url(QStringLiteral("http://") + host + QLatin1Char('/'), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           url.path() == QLatin1String("/");
}

QString WebSiteAddress(const QString& host, const QString& path) {
    if (!IsWebSiteHost(host))
        return {};
    return QStringLiteral("http://") + host + path;
}
