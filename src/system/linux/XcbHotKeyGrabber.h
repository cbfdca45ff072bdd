#pragma once

#include "system/HotKeyGrabber.h"

#include <QAbstractNativeEventFilter>
#include <map>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

// Global hot keys on X11: a combination is a passive key grab on the root
// window, taken once for every state of Num Lock and Caps Lock so that it
// works whichever of them is on. X reports a grab another client holds as
// BadAccess. The presses arrive as key events on the program's own
// connection, where a native event filter picks them out.
class TXcbHotKeyGrabber final : public THotKeyGrabber, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // The connection of the program's X11 session, or null where there is
    // none (then nothing can be taken).
    explicit TXcbHotKeyGrabber(xcb_connection_t* connection, QObject* parent = nullptr);
    // The X11 connection of this session; null without one (a Wayland
    // session without X11, or the offscreen platform, whose X11 interface
    // has no connection).
    static xcb_connection_t* SessionConnection();
    ~TXcbHotKeyGrabber() override;

    bool Available() const override;
    quint32 IdentifierFor(const QString& text) override;
    bool Grab(quint32 id, int code, int systemModifiers) override;
    void Ungrab(quint32 id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct TGrab {
        quint8 keycode = 0;
        quint16 modifiers = 0;
        int code = 0;
    };

    static quint16 XModifiers(int systemModifiers);
    bool GrabVariant(quint8 keycode, quint16 modifiers);
    void UngrabVariants(quint8 keycode, quint16 modifiers);

    xcb_connection_t* connection_ = nullptr;
    _XCBKeySymbols* symbols_ = nullptr;
    quint32 root_ = 0;
    std::map<quint32, TGrab> grabs_;
};
