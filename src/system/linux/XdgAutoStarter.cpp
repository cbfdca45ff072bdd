#include "system/linux/XdgAutoStarter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Characters that make a desktop-entry argument need quotes.
bool NeedsQuotes(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    for (const QChar c : argument)
        if (reserved.contains(c))
            return true;
    return argument.isEmpty();
}

// Inside double quotes ", `, $ and \ take a backslash; then the entry's
// string escaping doubles every backslash.
QString Quoted(const QString& argument) {
    QString escaped;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

TXdgAutoStarter::TXdgAutoStarter(QString executable) : executable_(std::move(executable)) {}

QString TXdgAutoStarter::Folder(bool currentUser) {
    if (currentUser) {
        QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            home = QDir::homePath() + QStringLiteral("/.config");
        return home + QStringLiteral("/autostart");
    }
    QString first = qEnvironmentVariable("XDG_CONFIG_DIRS").section(QLatin1Char(':'), 0, 0);
    if (first.isEmpty() || !QDir::isAbsolutePath(first))
        first = QStringLiteral("/etc/xdg");
    return first + QStringLiteral("/autostart");
}

QString TXdgAutoStarter::ExecLine(const QString& executable, const QString& parameters) {
    QString program = NeedsQuotes(executable) || !parameters.isEmpty() ? Quoted(executable)
                                                                        : executable;
    program.replace(QLatin1String("%"), QLatin1String("%%"));
    return parameters.isEmpty() ? program : program + QLatin1Char(' ') + parameters;
}

QByteArray TXdgAutoStarter::Entry(const QString& name, const QString& executable,
                                  const QString& parameters) {
    QString entry;
    entry += QStringLiteral("[Desktop Entry]\n");
    entry += QStringLiteral("Type=Application\n");
    entry += QStringLiteral("Name=") + name + QLatin1Char('\n');
    entry += QStringLiteral("Comment=To-do list manager that reminds you of your tasks\n");
    entry += QStringLiteral("Exec=") + ExecLine(executable, parameters) + QLatin1Char('\n');
    entry += QStringLiteral("Icon=tasklume\n");
    entry += QStringLiteral("Terminal=false\n");
    entry += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return entry.toUtf8();
}

void TXdgAutoStarter::RemoveFromStartup(const QString& name, bool currentUser) {
    QFile::remove(Folder(currentUser) + QLatin1Char('/') + name + QStringLiteral(".desktop"));
}

void TXdgAutoStarter::AddToStartup(const QString& name, bool currentUser,
                                   const QString& parameters) {
    const QString folder = Folder(currentUser);
    // A new account has no autostart folder of its own yet; the one for
    // all users belongs to the system and is never made here.
    if (currentUser)
        QDir().mkpath(folder);
    QSaveFile file(folder + QLatin1Char('/') + name + QStringLiteral(".desktop"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(Entry(name, executable_, parameters));
    file.commit();
}
