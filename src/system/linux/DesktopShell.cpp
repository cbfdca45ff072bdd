#include "system/linux/DesktopShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// Schemes handed to the desktop as addresses; any other text is a path.
bool IsAddressScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto") ||
           scheme == QLatin1String("file");
}

} // namespace

void TDesktopShell::OpenDocument(const QString& path, const QString& parameters) {
    Q_UNUSED(parameters);
    if (path.isEmpty())
        return;
    // A relative path means the same file it would to a shell started here.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void TDesktopShell::OpenUrl(const QString& target) {
    const QUrl address(target, QUrl::StrictMode);
    if (IsAddressScheme(address.scheme())) {
        // A malformed address is dropped rather than guessed at.
        if (address.isValid())
            QDesktopServices::openUrl(address);
        return;
    }
    OpenDocument(target, QString());
}
