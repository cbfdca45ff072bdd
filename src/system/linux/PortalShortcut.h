#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// One shortcut as the desktop portal's GlobalShortcuts interface passes it
// (D-Bus "(sa{sv})"): its id and its properties ("description",
// "preferred_trigger"; "trigger_description" in the desktop's answers).
struct TPortalShortcut {
    QString id;
    QVariantMap properties;
};
using TPortalShortcuts = QList<TPortalShortcut>;

inline QDBusArgument& operator<<(QDBusArgument& argument, const TPortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, TPortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

Q_DECLARE_METATYPE(TPortalShortcut)
