#include "support/FakeShortcutsPortal.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kFrontend = QStringLiteral("/usr/libexec/xdg-desktop-portal");
const QString kDesktop = QStringLiteral("tasklume-test");

} // namespace

// A session the portal opened at the back end: the portal closes it here
// when the program closes its own.
class TFakeBackendSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.Session")

public:
    TFakeBackendSession(TFakeShortcutsBackend& backend, QString path)
        : QObject(&backend), backend_(backend), path_(std::move(path)) {}

public slots:
    void Close() {
        backend_.SessionClosed(path_);
        backend_.bus_.unregisterObject(path_);
        deleteLater();
    }

private:
    TFakeShortcutsBackend& backend_;
    QString path_;
};

TFakeShortcutsBackend::TFakeShortcutsBackend(QDBusConnection bus) : bus_(std::move(bus)) {
    qDBusRegisterMetaType<TPortalShortcut>();
    qDBusRegisterMetaType<TPortalShortcuts>();
    registered_ =
        bus_.registerObject(kPath, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        bus_.registerService(kName);
}

TFakeShortcutsBackend::~TFakeShortcutsBackend() {
    bus_.unregisterService(kName);
    bus_.unregisterObject(kPath);
}

void TFakeShortcutsBackend::AnswerBindingsWith(Answer answer, const QString& granted) {
    answer_ = answer;
    granted_ = granted;
}

void TFakeShortcutsBackend::Press(const QString& session, const QString& id) {
    emit Activated(QDBusObjectPath(session), id, 1, {});
    emit Deactivated(QDBusObjectPath(session), id, 2, {});
}

void TFakeShortcutsBackend::ChangeTrigger(const QString& session, const QString& id,
                                          const QString& granted) {
    emit ShortcutsChanged(QDBusObjectPath(session),
                          {{id, {{QStringLiteral("trigger_description"), granted}}}});
}

void TFakeShortcutsBackend::CreateSession(const QDBusObjectPath&, const QDBusObjectPath& session,
                                          const QString&, const QVariantMap&,
                                          const QDBusMessage& message) {
    sessions_ << session.path();
    bus_.registerObject(session.path(), new TFakeBackendSession(*this, session.path()),
                        QDBusConnection::ExportAllSlots);
    message.setDelayedReply(true);
    bus_.send(message.createReply({uint(0), QVariantMap{}}));
}

void TFakeShortcutsBackend::BindShortcuts(const QDBusObjectPath&, const QDBusObjectPath&,
                                          const QList<TPortalShortcut>& shortcuts, const QString&,
                                          const QVariantMap&, const QDBusMessage& message) {
    bindings_ << shortcuts;
    message.setDelayedReply(true);
    switch (answer_) {
    case Answer::Silence:
        unanswered_ << message;
        return;
    case Answer::Refuse:
        bus_.send(message.createReply({uint(1), QVariantMap{}}));
        return;
    case Answer::Grant:
        break;
    }
    TPortalShortcuts granted;
    for (const TPortalShortcut& shortcut : shortcuts)
        granted << TPortalShortcut{
            shortcut.id,
            {{QStringLiteral("description"), shortcut.properties.value("description")},
             {QStringLiteral("trigger_description"), granted_}}};
    const QVariantMap results{{QStringLiteral("shortcuts"), QVariant::fromValue(granted)}};
    bus_.send(message.createReply({uint(0), results}));
}

void TFakeShortcutsBackend::ListShortcuts(const QDBusObjectPath&, const QDBusObjectPath&,
                                          const QDBusMessage& message) {
    message.setDelayedReply(true);
    bus_.send(message.createReply({uint(0), QVariantMap{}}));
}

TPortalOnPrivateBus::TPortalOnPrivateBus() = default;

TPortalOnPrivateBus::~TPortalOnPrivateBus() {
    backend_.reset();
    if (frontend_.state() != QProcess::NotRunning) {
        frontend_.terminate();
        if (!frontend_.waitForFinished(3000)) {
            frontend_.kill();
            frontend_.waitForFinished(3000);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("shortcuts-backend"));
}

QString TPortalOnPrivateBus::MissingTool() {
    if (!TPrivateSessionBus::Installed())
        return QStringLiteral("dbus-daemon is not installed");
    if (!QFile::exists(kFrontend))
        return QStringLiteral("xdg-desktop-portal is not installed");
    return {};
}

QString TPortalOnPrivateBus::Start() {
    if (const QString missing = MissingTool(); !missing.isEmpty())
        return missing;
    if (!bus_.Start())
        return QStringLiteral("no private session bus");
    QDBusConnection connection =
        QDBusConnection::connectToBus(bus_.Address(), QStringLiteral("shortcuts-backend"));
    backend_ = std::make_unique<TFakeShortcutsBackend>(connection);
    if (!backend_->Registered())
        return QStringLiteral("the stand-in back end could not take its name");

    // The frontend takes the back end that names this desktop in UseIn.
    QDir().mkpath(folder_.Path("portals"));
    folder_.Write(QStringLiteral("portals/tasklume-test.portal"),
                  QStringLiteral("[portal]\nDBusName=%1\n"
                                 "Interfaces=org.freedesktop.impl.portal.GlobalShortcuts;\n"
                                 "UseIn=%2\n")
                      .arg(TFakeShortcutsBackend::kName, kDesktop)
                      .toUtf8());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Address());
    environment.insert(QStringLiteral("XDG_DESKTOP_PORTAL_DIR"), folder_.Path("portals"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), kDesktop);
    frontend_.setProcessEnvironment(environment);
    frontend_.setProcessChannelMode(QProcess::MergedChannels);
    frontend_.start(kFrontend, {QStringLiteral("--verbose")});
    if (!frontend_.waitForStarted(5000))
        return QStringLiteral("xdg-desktop-portal did not start");
    if (!WaitForFrontend())
        return QStringLiteral("xdg-desktop-portal offers no GlobalShortcuts: ") + FrontendOutput();
    return {};
}

// The frontend is ready once it answers for the interface, through the
// stand-in back end.
bool TPortalOnPrivateBus::WaitForFrontend() {
    QDBusConnection connection(QStringLiteral("shortcuts-backend"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000 && frontend_.state() == QProcess::Running) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), kPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments(
            {QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("version")});
        if (connection.interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.portal.Desktop"))) {
            // Asked without blocking: the frontend may ask the stand-in,
            // which answers on this very thread.
            QDBusPendingCall pending = connection.asyncCall(get, 2000);
            QElapsedTimer wait;
            wait.start();
            while (!pending.isFinished() && wait.elapsed() < 3000)
                QTest::qWait(20);
            const QDBusPendingReply<QDBusVariant> version = pending;
            if (version.isFinished() && version.isValid())
                return true;
        }
        QTest::qWait(100);
    }
    return false;
}

QString TPortalOnPrivateBus::FrontendOutput() {
    return QString::fromUtf8(frontend_.readAll());
}

#include "FakeShortcutsPortal.moc"

void StartAsSessionBus(TPortalOnPrivateBus& portal) {
    if (const QString missing = TPortalOnPrivateBus::MissingTool(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString failure = portal.Start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", portal.Address().toUtf8());
}
