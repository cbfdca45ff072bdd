#pragma once

#include <QObject>
#include <QString>

// Key combinations taken for the whole desktop, so that pressing one
// reaches the program while another program has the focus.
class THotKeyGrabber : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether this desktop lets a program take a combination (an X11
    // session does; a Wayland session without X11 does not).
    virtual bool Available() const = 0;
    // The identifier a combination is known by, the same for the same
    // text every time.
    virtual quint32 IdentifierFor(const QString& text) = 0;
    // Takes the virtual-key `code` with the system modifier mask
    // (Shift 4, Ctrl 2, Alt 1) under `id`. False when the desktop refuses,
    // for example because another program holds the combination.
    virtual bool Grab(quint32 id, int code, int systemModifiers) = 0;
    virtual void Ungrab(quint32 id) = 0;
    // What the user should know about the taken combination beyond the
    // combination itself, where the desktop answers later and may grant
    // another one: what it granted, that it refused, that it has not
    // answered yet. Empty where a grab is settled at once.
    virtual QString Description() const { return {}; }

signals:
    // A taken combination was pressed; `code` is its virtual-key code.
    void pressed(int code);
    void descriptionChanged();
};
