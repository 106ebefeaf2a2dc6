/*
 * Subscribes to PropertiesChanged on the control bus's name and path, and keeps the changed values
 * of each signal that names the control interface.
 */
#include "tests/lookout_control/properties_recorder.h"

#include "common/messages/control_bus.h"

namespace vexa::test {

PropertiesRecorder::PropertiesRecorder(QDBusConnection bus) {
    bus.connect(QString::fromLatin1(CONTROL_BUS_NAME), QString::fromLatin1(CONTROL_BUS_PATH),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                SLOT(onChanged(QString, QVariantMap, QStringList)));
}

void PropertiesRecorder::onChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    // Other interfaces at the same path send this signal too, so its first argument decides.
    if (interface == QLatin1String(CONTROL_BUS_INTERFACE)) {
        announcements.append(changed);
    }
}

} // namespace vexa::test
