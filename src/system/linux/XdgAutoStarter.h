#pragma once

#include "system/AutoStarterU.h"

// Log-on start through XDG autostart entries: `<name>.desktop` in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) for the
// current user, and in the first folder of $XDG_CONFIG_DIRS + /autostart
// (default /etc/xdg/autostart) for all users.
class TXdgAutoStarter final : public TAutoStarter {
public:
    // `executable` is the program the entries start.
    explicit TXdgAutoStarter(QString executable);

    void RemoveFromStartup(const QString& name, bool currentUser) override;
    void AddToStartup(const QString& name, bool currentUser, const QString& parameters) override;

    // The folder of the entries, read from the environment at each call.
    static QString Folder(bool currentUser);
    // The Exec= value: the executable, quoted when it must be, then the
    // parameters.
    static QString ExecLine(const QString& executable, const QString& parameters);
    static QByteArray Entry(const QString& name, const QString& executable,
                            const QString& parameters);

private:
    QString executable_;
};
