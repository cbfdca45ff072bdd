#pragma once

#include "system/TrayHost.h"

struct xcb_connection_t;
class QSocketNotifier;

// The notification area of X11 desktops that embed icons as windows
// (XEmbed): a tray is there while some client owns the selection
// `_NET_SYSTEM_TRAY_S<screen>`. A new owner announces itself to every
// client with a MANAGER message on the root window; an owner that goes
// takes its window with it. Both arrive as events on a connection of this
// object's own, so that listening on the root window leaves the program's
// own event choices alone, and the object wakes only when one comes.
class TXEmbedTrayHost final : public TTrayHost {
    Q_OBJECT

public:
    // Connects to the display of `DISPLAY`; without one, no tray is there.
    explicit TXEmbedTrayHost(QObject* parent = nullptr);
    ~TXEmbedTrayHost() override;

    bool Available() const override { return owner_ != 0; }

private:
    quint32 Atom(const char* name) const;
    void ReadEvents();
    // Finds the selection's owner and listens for its window to go.
    void FollowOwner();

    xcb_connection_t* connection_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    quint32 selection_ = 0;
    quint32 manager_ = 0;
    quint32 owner_ = 0;
};
