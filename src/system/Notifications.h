#pragma once

#include <QObject>
#include <QString>

// The desktop's notification service, which shows short messages in a
// corner of the screen and reports when the user clicks one.
class TNotifications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a notification service runs in this session now.
    virtual bool Available() const = 0;
    // Shows `title` and `text` (both plain text) with the information
    // icon for `timeoutSeconds`. Gives the notification's number, which
    // `clicked` reports; 0 when it could not be shown.
    virtual quint32 Show(const QString& title, const QString& text, int timeoutSeconds) = 0;
    // Takes notification `id` off the screen, if it is still there. Does
    // not wait for the service.
    virtual void Close(quint32 id) = 0;

signals:
    void clicked(quint32 id);
};
