#pragma once

#include "support/PrivateSessionBus.h"
#include "support/TestFiles.h"
#include "system/linux/PortalShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <QStringList>

// A stand-in desktop behind the real portal: the back end of the desktop
// portal's GlobalShortcuts interface (org.freedesktop.impl.portal.
// GlobalShortcuts), as Plasma's portal back end offers it. It records what
// it is asked to bind, answers as the test tells it (grant with a trigger
// of its own choice, refuse, or never answer), and presses a bound
// shortcut. It runs on the test's thread: the portal calls it while the
// test waits with an event loop.
class TFakeShortcutsBackend final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.impl.portal.GlobalShortcuts")

public:
    enum class Answer { Grant, Refuse, Silence };

    static inline const QString kName = QStringLiteral("org.tasklume.test.ShortcutsBackend");

    explicit TFakeShortcutsBackend(QDBusConnection bus);
    ~TFakeShortcutsBackend() override;

    bool Registered() const { return registered_; }
    // How the next bindings are answered; a grant reports `granted` as the
    // trigger the desktop chose.
    void AnswerBindingsWith(Answer answer, const QString& granted = {});

    // Sessions opened and closed so far, in order.
    QStringList Sessions() const { return sessions_; }
    QStringList ClosedSessions() const { return closed_; }
    // The shortcuts of every binding asked for, in order.
    QList<TPortalShortcuts> Bindings() const { return bindings_; }
    QString LastSession() const { return sessions_.isEmpty() ? QString() : sessions_.last(); }

    // The user presses the shortcut `id` of `session`.
    void Press(const QString& session, const QString& id);
    // The user gives the shortcut `id` of `session` another combination in
    // the desktop's settings, described as `granted`.
    void ChangeTrigger(const QString& session, const QString& id, const QString& granted);

public slots:
    void CreateSession(const QDBusObjectPath& handle, const QDBusObjectPath& session,
                       const QString& appId, const QVariantMap& options,
                       const QDBusMessage& message);
    void BindShortcuts(const QDBusObjectPath& handle, const QDBusObjectPath& session,
                       // Spelt out: the bus finds the slot by its type's name.
                       const QList<TPortalShortcut>& shortcuts, const QString& parentWindow,
                       const QVariantMap& options, const QDBusMessage& message);
    void ListShortcuts(const QDBusObjectPath& handle, const QDBusObjectPath& session,
                       const QDBusMessage& message);

signals:
    void Activated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong timestamp,
                   const QVariantMap& options);
    void Deactivated(const QDBusObjectPath& session, const QString& shortcutId,
                     qulonglong timestamp, const QVariantMap& options);
    void ShortcutsChanged(const QDBusObjectPath& session, const QList<TPortalShortcut>& shortcuts);

private:
    friend class TFakeBackendSession;
    void SessionClosed(const QString& session) { closed_ << session; }

    QDBusConnection bus_;
    bool registered_ = false;
    Answer answer_ = Answer::Grant;
    QString granted_;
    QStringList sessions_;
    QStringList closed_;
    QList<TPortalShortcuts> bindings_;
    // Calls left unanswered, as a desktop that never answers leaves them.
    QList<QDBusMessage> unanswered_;
};

// The real xdg-desktop-portal frontend on a private session bus of the
// test's own, pointed at the stand-in back end above through a .portal
// file in a private folder (XDG_DESKTOP_PORTAL_DIR), chosen for the
// desktop named in XDG_CURRENT_DESKTOP.
class TPortalOnPrivateBus {
public:
    TPortalOnPrivateBus();
    ~TPortalOnPrivateBus();

    // Empty when everything runs; otherwise why not (a missing tool: skip).
    QString Start();
    // Why the tools are missing, or empty when all are installed.
    static QString MissingTool();

    QString Address() const { return bus_.Address(); }
    TFakeShortcutsBackend& Backend() { return *backend_; }
    // What the frontend wrote, for failure messages.
    QString FrontendOutput();

private:
    bool WaitForFrontend();

    TTestFolder folder_;
    TPrivateSessionBus bus_;
    QProcess frontend_;
    std::unique_ptr<TFakeShortcutsBackend> backend_;
};

// Starts the portal and makes its bus the session bus of this test's
// process (each test runs in a process of its own, and Qt takes the bus at
// its first use); skips the test where a tool is missing. Look at
// IsSkipped() and HasFatalFailure() after it.
void StartAsSessionBus(TPortalOnPrivateBus& portal);
