#pragma once

// The shortcut of the desktop portal's GlobalShortcuts interface as it travels on the bus, (sa{sv}): its id
// and its properties ("description", "preferred_trigger" going out; "trigger_description" coming back).

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace vexa::platform {

struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

using PortalShortcuts = QList<PortalShortcut>;

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

// Makes the two types known to Qt's D-Bus marshalling; safe to call more than once.
void registerPortalShortcutTypes();

} // namespace vexa::platform

Q_DECLARE_METATYPE(vexa::platform::PortalShortcut)
