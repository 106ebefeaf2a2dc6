#include "platform/desktop/portal_offer.h"

#include "platform/desktop/portal_hot_keys.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>

namespace vexa::platform {

namespace {

// The portal may be started by the bus on the first call, which takes a moment.
constexpr int PROBE_TIMEOUT_MS = 5000;

const QString SHORTCUTS_INTERFACE = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

QDBusMessage portalMessage(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(PORTAL_SERVICE), QString::fromLatin1(PORTAL_PATH),
                                          interface, method);
}

PortalHotKeysOffer none(const QString& reason) {
    return {nullptr, reason.toStdString()};
}

} // namespace

PortalHotKeysOffer offerPortalHotKeys(const QDBusConnection& connection) {
    if (!connection.isConnected()) {
        return none(QStringLiteral("no session bus"));
    }
    const QDBusMessage introspection = connection.call(
        portalMessage(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")),
        QDBus::Block, PROBE_TIMEOUT_MS);
    if (introspection.type() == QDBusMessage::ErrorMessage) {
        return none(QStringLiteral("no desktop portal on the session bus: ") + introspection.errorMessage());
    }
    const QString description = introspection.arguments().value(0).toString();
    if (!description.contains(QStringLiteral("<interface name=\"") + SHORTCUTS_INTERFACE + QLatin1Char('"'))) {
        return none(QStringLiteral("the desktop portal offers no GlobalShortcuts"));
    }
    QDBusMessage get = portalMessage(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << SHORTCUTS_INTERFACE << QStringLiteral("version");
    const QDBusMessage version = connection.call(get, QDBus::Block, PROBE_TIMEOUT_MS);
    const uint number = version.arguments().value(0).value<QDBusVariant>().variant().toUInt();
    if (version.type() == QDBusMessage::ErrorMessage || number == 0) {
        return none(QStringLiteral("the desktop portal's GlobalShortcuts tells no version"));
    }
    const QString owner = connection.interface()->serviceOwner(QString::fromLatin1(PORTAL_SERVICE));
    if (owner.isEmpty()) {
        return none(QStringLiteral("the desktop portal left the session bus"));
    }
    return {std::make_unique<PortalHotKeys>(connection, owner),
            "the desktop portal's GlobalShortcuts, version " + std::to_string(number)};
}

PortalHotKeysOffer offerSessionPortalHotKeys() {
    return offerPortalHotKeys(QDBusConnection::sessionBus());
}

} // namespace vexa::platform
