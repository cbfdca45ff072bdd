#include "system/linux/XEmbedTrayHost.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <cstdlib>
#include <xcb/xcb.h>

TXEmbedTrayHost::TXEmbedTrayHost(QObject* parent) : TTrayHost(parent) {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    selection_ = Atom(QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber)));
    manager_ = Atom("MANAGER");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const quint32 rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screens.data->root, XCB_CW_EVENT_MASK, &rootEvents);
    FollowOwner();
    notifier_ =
        new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TXEmbedTrayHost::ReadEvents);
}

TXEmbedTrayHost::~TXEmbedTrayHost() {
    if (connection_)
        xcb_disconnect(connection_);
}

quint32 TXEmbedTrayHost::Atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, quint16(qstrlen(name)), name), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

void TXEmbedTrayHost::FollowOwner() {
    const bool had = Available();
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    owner_ = reply ? reply->owner : 0;
    std::free(reply);
    if (owner_ != 0) {
        const quint32 ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // An owner gone before this arrives leaves a harmless error behind,
        // and its selection, read again below, without an owner.
        xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &ownerEvents);
        xcb_get_selection_owner_reply_t* again = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
        owner_ = again ? again->owner : 0;
        std::free(again);
    }
    xcb_flush(connection_);
    if (Available() != had)
        emit availabilityChanged(Available());
}

void TXEmbedTrayHost::ReadEvents() {
    if (xcb_connection_has_error(connection_)) {
        // The display has gone, and with it every tray on it.
        notifier_->setEnabled(false);
        const bool had = Available();
        owner_ = 0;
        if (had)
            emit availabilityChanged(false);
        return;
    }
    bool ownerMayHaveChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == manager_ && message->data.data32[1] == selection_)
                ownerMayHaveChanged = true;
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner_)
                ownerMayHaveChanged = true;
            break;
        default:
            break;
        }
        std::free(event);
    }
    if (ownerMayHaveChanged)
        FollowOwner();
}
