#include "system/linux/DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a click on the notification's body invokes.
const QString kDefaultAction = QStringLiteral("default");
// A slow or hung service must not hold the reminder that asked.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage Call(const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

} // namespace

TDesktopNotifications::TDesktopNotifications(QObject* parent) : TNotifications(parent) {}

bool TDesktopNotifications::Available() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusConnectionInterface* names = bus.interface();
    if (names->isServiceRegistered(kService))
        return true;
    // A service the bus starts on the first call counts as running.
    const QDBusReply<QStringList> activatable =
        bus.call(QDBusMessage::createMethodCall(
                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")),
                 QDBus::Block, kCallTimeoutMs);
    return activatable.isValid() && activatable.value().contains(kService);
}

quint32 TDesktopNotifications::Show(const QString& title, const QString& text,
                                    int timeoutSeconds) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 0;
    if (!listening_) {
        listening_ = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                 SLOT(OnActionInvoked(quint32, QString)));
    }
    // Services that read the body as markup would take a task's "<b>" for
    // bold; the summary is always plain.
    const QString body = BodyIsMarkup() ? text.toHtmlEscaped() : text;
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tasklume")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    const QDBusReply<quint32> id =
        Call(QStringLiteral("Notify"),
             {QStringLiteral("Tasklume"), quint32(0), QStringLiteral("dialog-information"), title,
              body, QStringList{kDefaultAction, QStringLiteral("Open")}, hints,
              qint32(timeoutSeconds * 1000)});
    return id.isValid() ? id.value() : 0;
}

void TDesktopNotifications::Close(quint32 id) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (id == 0 || !bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call.setArguments({id});
    // Nobody waits for the answer: a notification that expired meanwhile
    // is an error the service may send back, and nothing to act on.
    bus.asyncCall(call, kCallTimeoutMs);
}

bool TDesktopNotifications::BodyIsMarkup() {
    if (!bodyIsMarkup_) {
        const QDBusReply<QStringList> capabilities = Call(QStringLiteral("GetCapabilities"));
        if (!capabilities.isValid())
            return false;
        bodyIsMarkup_ = capabilities.value().contains(QStringLiteral("body-markup"));
    }
    return *bodyIsMarkup_;
}

void TDesktopNotifications::OnActionInvoked(quint32 id, const QString& action) {
    if (action == kDefaultAction)
        emit clicked(id);
}
