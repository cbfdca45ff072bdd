/*
 * Takes one global hot key from the desktop portal in a chain of asynchronous steps: Grab opens a
 * session or uses the open one, BindShortcut offers the combination, and ShortcutBound turns the
 * outcome into bound_ and a description. Both portal calls go out through Request, and EndRequest
 * finishes each of them once, whether by answer, error or timeout. generation_ ties an answer to
 * the Grab that asked for it, so a late one cannot change newer state. Of all this, only the
 * PortalOffersShortcuts probe blocks.
 */
#include "system/linux/PortalHotKeyGrabber.h"

#include "system/linux/PortalShortcut.h"
#include "util/VirtualKeys.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTimer>
#include <xkbcommon/xkbcommon.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// A Response that carries no answer from the desktop: the call failed or
// the time ran out.
constexpr uint kNoResponse = 2;
// These keys mark results made up here rather than sent by the portal. ShortcutBound looks for
// them to tell a failed call and a timeout from a refusal, since the response code alone does not.
const QString kFailureKey = QStringLiteral("failure");
const QString kTimedOutKey = QStringLiteral("timed out");
// Modifier masks of THotKeys::ShiftToModifiers.
constexpr int kShiftMask = 4;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 1;

// The portal names the session by a text or by an object path.
QString PathText(const QVariant& value) {
    // A missing value gives an empty text, which CreateSession takes as the cue to build the path
    // itself.
    return value.typeId() == qMetaTypeId<QDBusObjectPath>() ? value.value<QDBusObjectPath>().path()
                                                            : value.toString();
}

} // namespace

TPortalHotKeyGrabber::TPortalHotKeyGrabber(QObject* parent)
    : TPortalHotKeyGrabber(Limits{}, parent) {}

TPortalHotKeyGrabber::TPortalHotKeyGrabber(Limits limits, QObject* parent)
    : THotKeyGrabber(parent), limits_(limits) {
    // QtDBus can only marshal custom types it knows, so both are registered before BindShortcut
    // sends a list or a reply is cast to one.
    qDBusRegisterMetaType<TPortalShortcut>();
    qDBusRegisterMetaType<TPortalShortcuts>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal names requests and sessions after the caller's unique
    // name on the bus.
    sender_ = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    // Both subscriptions last as long as the object, not as long as a session, so the slots
    // compare the session path themselves.
    bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                SLOT(OnActivated(QDBusMessage)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                SLOT(OnShortcutsChanged(QDBusMessage)));
}

TPortalHotKeyGrabber::~TPortalHotKeyGrabber() {
    // Requests still waiting need no cleanup here: their timers and watchers are children of this
    // object.
    CloseSession();
}

bool TPortalHotKeyGrabber::PortalOffersShortcuts() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({kInterface, QStringLiteral("version")});
    // Blocks for up to 5000 ms, the default call limit, as there is no instance whose limits could
    // apply. Get wraps the property in a variant, hence the second unwrapping below; an error
    // reply counts as no support.
    const QDBusReply<QDBusVariant> version = bus.call(get, QDBus::Block, Limits{}.callMs);
    return version.isValid() && version.value().variant().toUInt() >= 1;
}

// Modifiers are added in a fixed order, whatever the mask: 3 is Ctrl (2) plus Alt (1) and gives
// "CTRL+ALT+" before the key's name.
QString TPortalHotKeyGrabber::Trigger(int code, int systemModifiers) {
    const quint32 keysym = VirtualKeys::ToKeysym(code);
    char name[64] = {};
    if (keysym == 0 || xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    QString trigger;
    if (systemModifiers & kCtrlMask)
        trigger += QStringLiteral("CTRL+");
    if (systemModifiers & kAltMask)
        trigger += QStringLiteral("ALT+");
    if (systemModifiers & kShiftMask)
        trigger += QStringLiteral("SHIFT+");
    return trigger + QString::fromLatin1(name);
}

// The lowest bit is forced on so that the result is never 0, the value of id_ that means no hot
// key is held. A hash of 6 becomes 7, and 7 stays 7.
quint32 TPortalHotKeyGrabber::IdentifierFor(const QString& text) {
    // The portal knows the shortcut by its own id; this one only tells
    // the program's combinations apart.
    return quint32(qHash(text)) | 1u;
}

bool TPortalHotKeyGrabber::Grab(quint32 id, int code, int systemModifiers) {
    const QString trigger = Trigger(code, systemModifiers);
    // Checked before any member changes, so a failed Grab leaves the present hot key and its
    // description as they were.
    if (trigger.isEmpty() || !QDBusConnection::sessionBus().isConnected())
        return false;
    // Must come before the request is sent, because CreateSession and BindShortcut capture the
    // number to recognise their own answer. trigger_ must be set by then too, as BindShortcut
    // reads it.
    ++generation_;
    id_ = id;
    code_ = code;
    trigger_ = trigger;
    bound_ = false;
    SetDescription(kWaiting);
    if (session_.isEmpty())
        CreateSession();
    else
        BindShortcut();
    return true;
}

void TPortalHotKeyGrabber::Ungrab(quint32 id) {
    if (id != id_)
        return;
    // Makes answers still under way stale. If CreateSession has not been answered yet, session_ is
    // empty and CloseSession below does nothing; the answer's handler then sees the old number and
    // closes the new session itself.
    ++generation_;
    id_ = 0;
    bound_ = false;
    CloseSession();
    SetDescription({});
}

QString TPortalHotKeyGrabber::NewToken() {
    // The counter keeps tokens, and with them the request paths in pending_, distinct within the
    // process: process 4711 gets tasklume4711_1, then tasklume4711_2.
    return QStringLiteral("tasklume%1_%2").arg(QCoreApplication::applicationPid()).arg(++tokens_);
}

QString TPortalHotKeyGrabber::RequestPath(const QString& token) const {
    // The path must match the one the portal derives from the sender and the token. A bus name of
    // ":1.42" is kept as "1_42", giving ".../request/1_42/tasklume4711_1".
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender_, token);
}

void TPortalHotKeyGrabber::Request(const QString& method, const QVariantList& arguments,
                                   const QString& token, int answerMs, ResponseHandler handler) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString path = RequestPath(token);
    // Listening before the call: the answer may come before the call's
    // reply does.
    bus.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                SLOT(OnResponse(uint, QVariantMap, QDBusMessage)));
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, path] {
        // The request is withdrawn, so that no dialog stays open for it.
        QDBusMessage close = QDBusMessage::createMethodCall(kService, path, kRequestInterface,
                                                            QStringLiteral("Close"));
        QDBusConnection::sessionBus().asyncCall(close, limits_.callMs);
        EndRequest(path, kNoResponse, {{kTimedOutKey, true}});
    });
    // Stored before the call is sent, so that whichever of the answer, the error and the timeout
    // comes first finds its entry.
    pending_[path] = {std::move(handler), timer};
    timer->start(answerMs);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, limits_.callMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                // A successful reply only means that the portal accepted the request; the entry
                // stays until the Response or the timeout.
                if (reply.isError())
                    EndRequest(path, kNoResponse, {{kFailureKey, reply.error().message()}});
            });
}

void TPortalHotKeyGrabber::OnResponse(uint response, const QVariantMap& results,
                                      const QDBusMessage& message) {
    // The signal's object path is the request's own path, and so the key in pending_.
    EndRequest(message.path(), response, results);
}

void TPortalHotKeyGrabber::EndRequest(const QString& path, uint response,
                                      const QVariantMap& results) {
    const auto found = pending_.find(path);
    // The request has already ended another way, so the handler is not run a second time.
    if (found == pending_.end())
        return;
    // The handler is moved out and the entry erased before it runs, because it may start the next
    // request and so add to pending_. The timer is deleted later since this may be running inside
    // its own timeout signal.
    const ResponseHandler handler = std::move(found->second.handler);
    found->second.timer->deleteLater();
    pending_.erase(found);
    QDBusConnection::sessionBus().disconnect(kService, path, kRequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(OnResponse(uint, QVariantMap, QDBusMessage)));
    handler(response, results);
}

void TPortalHotKeyGrabber::CreateSession() {
    const QString token = NewToken();
    const QString sessionToken = NewToken();
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), sessionToken}};
    const unsigned generation = generation_;
    Request(QStringLiteral("CreateSession"), {options}, token, limits_.sessionMs,
            [this, generation, sessionToken](uint response, const QVariantMap& results) {
                QString session = PathText(results.value(QStringLiteral("session_handle")));
                // The path can be derived from the token sent along, so a successful answer
                // without a handle still yields a usable session.
                if (response == 0 && session.isEmpty())
                    session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                  .arg(sender_, sessionToken);
                // With Grab, Ungrab, Grab the number goes 1, 2, 3: the first answer still carries
                // 1, so its session is closed and never reaches session_.
                if (generation != generation_) {
                    // Given up meanwhile: the session is not wanted.
                    if (response == 0)
                        SendClose(session);
                    return;
                }
                if (response == 0)
                    session_ = session;
                SessionCreated(response, results);
            });
}

void TPortalHotKeyGrabber::SessionCreated(uint response, const QVariantMap& results) {
    if (response == 0)
        BindShortcut();
    else
        ShortcutBound(response, results);
}

void TPortalHotKeyGrabber::BindShortcut() {
    const QString token = NewToken();
    const TPortalShortcuts shortcuts{{kShortcutId,
                                      {{QStringLiteral("description"), kShortcutDescription},
                                       {QStringLiteral("preferred_trigger"), trigger_}}}};
    const QVariantMap options{{QStringLiteral("handle_token"), token}};
    const unsigned generation = generation_;
    // No parent window: the desktop shows its confirmation on its own.
    Request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts),
             QString(), options},
            token, limits_.bindMs, [this, generation](uint response, const QVariantMap& results) {
                // A stale answer is simply dropped; unlike in CreateSession, it brings no new
                // session that would have to be closed.
                if (generation == generation_)
                    ShortcutBound(response, results);
            });
}

void TPortalHotKeyGrabber::ShortcutBound(uint response, const QVariantMap& results) {
    if (response != 0) {
        const QString failure = results.value(kFailureKey).toString();
        if (!failure.isEmpty())
            SetDescription(QStringLiteral("The desktop's portal failed: %1").arg(failure));
        else
            SetDescription(results.contains(kTimedOutKey) ? kNoAnswer : kRefused);
        return;
    }
    const auto shortcuts = qdbus_cast<TPortalShortcuts>(results.value(QStringLiteral("shortcuts")));
    // Success alone is not enough: the answer must also list the program's shortcut, or it counts
    // as refused.
    bound_ = DescribeGranted(shortcuts);
    if (!bound_)
        SetDescription(kRefused);
}

bool TPortalHotKeyGrabber::DescribeGranted(const TPortalShortcuts& shortcuts) {
    for (const TPortalShortcut& shortcut : shortcuts) {
        if (shortcut.id != kShortcutId)
            continue;
        const QString granted =
            shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        // A shortcut without a combination still counts as granted, so bound_ becomes true and a
        // key set later in the desktop's settings works without another Grab.
        SetDescription(granted.isEmpty()
                           ? QStringLiteral("The desktop took the hot key without a combination "
                                            "yet; set one in its keyboard settings.")
                           : QStringLiteral("The desktop granted the hot key: %1").arg(granted));
        return true;
    }
    return false;
}

// The user chose another combination in the desktop's settings.
void TPortalHotKeyGrabber::OnShortcutsChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // Changes are of interest only once the binding is confirmed; before that, ShortcutBound
    // supplies the description.
    if (arguments.size() < 2 || id_ == 0 || !bound_)
        return;
    if (arguments.at(0).value<QDBusObjectPath>().path() != session_)
        return;
    DescribeGranted(qdbus_cast<TPortalShortcuts>(arguments.at(1)));
}

void TPortalHotKeyGrabber::OnActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    const QString session = arguments.at(0).value<QDBusObjectPath>().path();
    const QString shortcutId = arguments.at(1).toString();
    // The signal can concern another session or arrive after Ungrab, so each condition must hold.
    // Listeners receive the key code given to Grab, not its id.
    if (id_ != 0 && bound_ && session == session_ && shortcutId == kShortcutId)
        emit pressed(code_);
}

void TPortalHotKeyGrabber::CloseSession() {
    if (session_.isEmpty())
        return;
    SendClose(session_);
    // An empty session_ makes the next Grab open a new session, and a second CloseSession do
    // nothing.
    session_.clear();
}

// Takes the path as an argument because CreateSession also closes sessions that were never stored
// in session_.
void TPortalHotKeyGrabber::SendClose(const QString& session) {
    QDBusMessage close = QDBusMessage::createMethodCall(kService, session, kSessionInterface,
                                                        QStringLiteral("Close"));
    // Nothing to wait for: the portal also closes the sessions of a program
    // that leaves the bus.
    QDBusConnection::sessionBus().asyncCall(close, limits_.callMs);
}

void TPortalHotKeyGrabber::SetDescription(const QString& text) {
    // Listeners hear of real changes only; a second Grab while the first is still waiting repeats
    // the same text and emits nothing.
    if (text == description_)
        return;
    description_ = text;
    emit descriptionChanged();
}
