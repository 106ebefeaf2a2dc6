#include "tools/vexa/state_watch.h"

#include "common/messages/control_bus.h"
#include "tools/vexa/state_text.h"

namespace vexa::tools {

StateWatch::StateWatch(LookoutClient& client, bool json, std::FILE* out)
    : m_client(client), m_json(json), m_out(out),
      m_watcher(QString::fromLatin1(CONTROL_BUS_NAME), client.bus(),
                QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &StateWatch::onLookoutStarted);
    connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &StateWatch::onLookoutEnded);
    m_client.bus().connect(QString::fromLatin1(CONTROL_BUS_NAME), QString::fromLatin1(CONTROL_BUS_PATH),
                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                           SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    onLookoutStarted();
}

void StateWatch::onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface != QLatin1String(CONTROL_BUS_INTERFACE) || m_state.isEmpty()) {
        return;
    }
    for (auto property = changed.begin(); property != changed.end(); ++property) {
        m_state.insert(property.key(), property.value());
    }
    print(m_json ? stateJson(m_state) : stateLine(m_state));
}

void StateWatch::onLookoutStarted() {
    const CallResult result = m_client.properties();
    if (result.outcome != Outcome::Done || result.values.isEmpty()) {
        onLookoutEnded();
        return;
    }
    m_state = result.values.constFirst().toMap();
    print(m_json ? stateJson(m_state) : stateLine(m_state));
}

void StateWatch::onLookoutEnded() {
    m_state.clear();
    print(notRunningLine(m_json));
}

void StateWatch::print(const QString& line) {
    std::fputs(line.toUtf8().constData(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

} // namespace vexa::tools
