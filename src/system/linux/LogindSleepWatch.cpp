/*
 * Turns logind's PrepareForSleep signal into the sleeping and woke signals of the sleep watch.
 * LogindRunning is a blocking probe for use before a watch is built; the constructor subscribes
 * without asking again, and from then on the bus calls OnPrepareForSleep. No state is kept between
 * the two signals.
 */
#include "system/linux/LogindSleepWatch.h"

#include "system/SystemLog.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
// A bus that does not answer within this time is taken for one without
// logind: the program starts all the same.
constexpr int kCallTimeoutMs = 2000;

// Asks the bus daemon itself, so the question does not start logind. A failure or timeout comes
// back as an error message, which makes the caller's QDBusReply invalid.
QDBusMessage AskBus(const QDBusConnection& bus, const QString& method,
                    const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

} // namespace

TLogindSleepWatch::TLogindSleepWatch(QDBusConnection bus, QObject* parent) : TSleepWatch(parent) {
    // Naming the service makes the bus deliver the signal of its owner
    // only.
    if (!bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                     SLOT(OnPrepareForSleep(bool))))
        qCDebug(SystemTrace) << "logind's PrepareForSleep cannot be followed:"
                             << bus.lastError().message();
}

bool TLogindSleepWatch::LogindRunning(const QDBusConnection& bus) {
    if (!bus.isConnected())
        return false;
    const QDBusReply<bool> owned = AskBus(bus, QStringLiteral("NameHasOwner"), {kService});
    if (owned.isValid() && owned.value())
        return true;
    // Reached when the name has no owner or the first question failed, so a silent bus can cost
    // two timeouts, 4000 ms together.
    const QDBusReply<QStringList> activatable = AskBus(bus, QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kService);
}

void TLogindSleepWatch::OnPrepareForSleep(bool start) {
    if (start)
        emit sleeping();
    else
        emit woke();
}
