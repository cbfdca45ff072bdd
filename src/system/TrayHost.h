#pragma once

#include <QObject>

class QWidget;

// The desktop's notification area, where the program's icon stays while
// its window is hidden. Some desktops have none (GNOME as shipped); there
// a hidden window could not be found again, so it goes to the task bar or
// dock instead. Whether there is one can change while the program runs (a
// panel or an extension turned on or off).
class TTrayHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the program's icon can show in a notification area now.
    virtual bool Available() const = 0;

    // Puts `window` away where the user finds it again: hidden, fading out
    // first when `fade`, while the tray icon brings it back; minimised to
    // the task bar while there is no tray.
    void PutAway(QWidget* window, bool fade) const;
    // A window put away hidden comes back minimised, once the tray it was
    // reached through has gone.
    void BringBackStranded(QWidget* window) const;

signals:
    void availabilityChanged(bool available);
};
