#pragma once

#include "system/Notifications.h"

#include <optional>

// Notifications through the freedesktop.org notification service on the
// session bus (org.freedesktop.Notifications), which every Linux desktop
// runs or starts on demand.
class TDesktopNotifications final : public TNotifications {
    Q_OBJECT

public:
    explicit TDesktopNotifications(QObject* parent = nullptr);

    bool Available() const override;
    quint32 Show(const QString& title, const QString& text, int timeoutSeconds) override;
    void Close(quint32 id) override;

private slots:
    // Slots, because the bus reaches receivers only by name.
    void OnActionInvoked(quint32 id, const QString& action);

private:
    bool BodyIsMarkup();

    bool listening_ = false;
    std::optional<bool> bodyIsMarkup_;
};
