#include "system/linux/XcbHotKeyGrabber.h"

#include "util/VirtualKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr quint8 kBadAccess = 10;
// Num Lock is Mod2 on every common keyboard map; Caps Lock is Lock.
constexpr quint16 kNumLock = XCB_MOD_MASK_2;
constexpr quint16 kCapsLock = XCB_MOD_MASK_LOCK;
constexpr quint16 kLockVariants[] = {0, kNumLock, kCapsLock, kNumLock | kCapsLock};
constexpr quint16 kCombinationMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

struct TFree {
    void operator()(void* reply) const { std::free(reply); }
};

} // namespace

xcb_connection_t* TXcbHotKeyGrabber::SessionConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

TXcbHotKeyGrabber::TXcbHotKeyGrabber(xcb_connection_t* connection, QObject* parent)
    : THotKeyGrabber(parent), connection_(connection) {
    if (!connection_ || xcb_connection_has_error(connection_)) {
        connection_ = nullptr;
        return;
    }
    symbols_ = xcb_key_symbols_alloc(connection_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TXcbHotKeyGrabber::~TXcbHotKeyGrabber() {
    if (!connection_)
        return;
    while (!grabs_.empty())
        Ungrab(grabs_.begin()->first);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_key_symbols_free(symbols_);
}

bool TXcbHotKeyGrabber::Available() const {
    return connection_ != nullptr;
}

quint32 TXcbHotKeyGrabber::IdentifierFor(const QString& text) {
    if (!connection_)
        return 0;
    const QByteArray name = text.toLatin1();
    std::unique_ptr<xcb_intern_atom_reply_t, TFree> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, quint16(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : 0;
}

quint16 TXcbHotKeyGrabber::XModifiers(int systemModifiers) {
    quint16 modifiers = 0;
    if (systemModifiers & 4)
        modifiers |= XCB_MOD_MASK_SHIFT;
    if (systemModifiers & 2)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (systemModifiers & 1)
        modifiers |= XCB_MOD_MASK_1;
    return modifiers;
}

bool TXcbHotKeyGrabber::Grab(quint32 id, int code, int systemModifiers) {
    if (!connection_ || grabs_.count(id))
        return false;
    const quint32 keysym = VirtualKeys::ToKeysym(code);
    if (keysym == 0)
        return false;
    std::unique_ptr<xcb_keycode_t, TFree> keycodes(xcb_key_symbols_get_keycode(symbols_, keysym));
    if (!keycodes || keycodes.get()[0] == XCB_NO_SYMBOL)
        return false;
    const quint8 keycode = keycodes.get()[0];
    const quint16 modifiers = XModifiers(systemModifiers);
    if (!GrabVariant(keycode, modifiers)) {
        UngrabVariants(keycode, modifiers);
        return false;
    }
    grabs_[id] = {keycode, modifiers, code};
    return true;
}

bool TXcbHotKeyGrabber::GrabVariant(quint8 keycode, quint16 modifiers) {
    for (quint16 locks : kLockVariants) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection_, 1, root_, modifiers | locks, keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::unique_ptr<xcb_generic_error_t, TFree> error(xcb_request_check(connection_, cookie));
        if (error)
            return false;
    }
    return true;
}

void TXcbHotKeyGrabber::UngrabVariants(quint8 keycode, quint16 modifiers) {
    for (quint16 locks : kLockVariants)
        xcb_ungrab_key(connection_, keycode, root_, modifiers | locks);
    xcb_flush(connection_);
}

void TXcbHotKeyGrabber::Ungrab(quint32 id) {
    const auto found = grabs_.find(id);
    if (found == grabs_.end())
        return;
    UngrabVariants(found->second.keycode, found->second.modifiers);
    grabs_.erase(found);
}

bool TXcbHotKeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->event != root_)
        return false;
    for (const auto& [id, grab] : grabs_) {
        if (grab.keycode == press->detail && grab.modifiers == (press->state & kCombinationMask)) {
            emit pressed(grab.code);
            return true;
        }
    }
    return false;
}
