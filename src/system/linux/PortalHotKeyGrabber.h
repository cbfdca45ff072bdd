#pragma once

#include "system/HotKeyGrabber.h"
#include "system/linux/PortalShortcut.h"

#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>

class QDBusMessage;
class QTimer;

// Global hot keys in a Wayland session, through the XDG desktop portal's
// GlobalShortcuts interface on the session bus: the program opens a
// session and binds one shortcut with the combination as its preferred
// trigger; the desktop may ask the user to confirm or change it, and says
// so later. A portal request answers by a Response signal on a request
// object of its own, so nothing here waits for the user: Grab only sends,
// and the outcome arrives as descriptionChanged. Every call and every
// answer has a time limit.
//
// The portal keeps a session's shortcuts until the session closes, so
// Ungrab closes the session and the next Grab opens a new one.
class TPortalHotKeyGrabber final : public THotKeyGrabber {
    Q_OBJECT

public:
    // Limits for a method call to answer, and for a request's Response,
    // which may wait for the user to confirm the combination.
    struct Limits {
        int callMs = 5000;
        int sessionMs = 10000;
        int bindMs = 120000;
    };

    static inline const QString kShortcutId = QStringLiteral("show-tasklume");
    static inline const QString kShortcutDescription = QStringLiteral("Show Tasklume");
    static inline const QString kWaiting =
        QStringLiteral("Waiting for the desktop to confirm the hot key.");
    static inline const QString kRefused = QStringLiteral("The desktop refused the hot key.");
    static inline const QString kNoAnswer =
        QStringLiteral("The desktop did not answer about the hot key.");

    explicit TPortalHotKeyGrabber(QObject* parent = nullptr);
    TPortalHotKeyGrabber(Limits limits, QObject* parent);
    ~TPortalHotKeyGrabber() override;

    // Whether the session bus offers the portal's GlobalShortcuts
    // interface (asked with a time limit; starts the portal if the bus
    // knows how to).
    static bool PortalOffersShortcuts();
    // The stored combination in the portal's shortcut syntax:
    // "CTRL+ALT+t"; empty for a key without a name there.
    static QString Trigger(int code, int systemModifiers);

    bool Available() const override { return true; }
    quint32 IdentifierFor(const QString& text) override;
    // Sends the binding; true when it could be sent (the desktop answers
    // later, see Description).
    bool Grab(quint32 id, int code, int systemModifiers) override;
    void Ungrab(quint32 id) override;
    QString Description() const override { return description_; }

private slots:
    // Slots, because the bus reaches receivers only by name.
    void OnResponse(uint response, const QVariantMap& results, const QDBusMessage& message);
    // Activated(o session, s shortcut id, t timestamp, a{sv} options).
    void OnActivated(const QDBusMessage& message);
    // ShortcutsChanged(o session, a(sa{sv}) shortcuts).
    void OnShortcutsChanged(const QDBusMessage& message);

private:
    using ResponseHandler = std::function<void(uint response, const QVariantMap& results)>;

    struct TPending {
        ResponseHandler handler;
        QTimer* timer = nullptr;
    };

    QString NewToken();
    QString RequestPath(const QString& token) const;
    // Calls a portal method that answers by a request object; `handler`
    // gets its Response, or the code 2 with no results when the call fails
    // or no answer comes within `answerMs`.
    void Request(const QString& method, const QVariantList& arguments, const QString& token,
                 int answerMs, ResponseHandler handler);
    void EndRequest(const QString& path, uint response, const QVariantMap& results);
    void CreateSession();
    void BindShortcut();
    void SessionCreated(uint response, const QVariantMap& results);
    void ShortcutBound(uint response, const QVariantMap& results);
    // Describes the trigger the desktop gave the program's shortcut; false
    // when the shortcut is not among `shortcuts`.
    bool DescribeGranted(const TPortalShortcuts& shortcuts);
    void CloseSession();
    void SendClose(const QString& session);
    void SetDescription(const QString& text);

    Limits limits_;
    QString sender_;
    std::map<QString, TPending> pending_;
    unsigned tokens_ = 0;
    QString session_;
    // Moves on with every Grab and Ungrab, so that a late answer to an
    // earlier one is told apart.
    unsigned generation_ = 0;
    // The combination being taken; 0 when none.
    quint32 id_ = 0;
    int code_ = 0;
    QString trigger_;
    bool bound_ = false;
    QString description_;
};
