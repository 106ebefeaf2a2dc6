#include "platform/tray/status_notifier_watch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariant>

#include <utility>

namespace vexa::platform {

namespace {

const QString WATCHER_SERVICE = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");
const QString WATCHER_INTERFACE = QStringLiteral("org.kde.StatusNotifierWatcher");
// A watcher that does not answer within this time is taken as no host, so that a stuck panel cannot
// hold Lookout up.
constexpr int ANSWER_TIMEOUT_MS = 2000;

} // namespace

StatusNotifierWatch::StatusNotifierWatch(const QDBusConnection& bus, std::function<void()> changed)
    : m_bus(bus), m_changed(std::move(changed)) {
    if (!m_bus.isConnected()) {
        return;
    }
    m_watcher = new QDBusServiceWatcher(WATCHER_SERVICE, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierWatch::onWatcherOwnerChanged);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        m_bus.connect(WATCHER_SERVICE, WATCHER_PATH, WATCHER_INTERFACE, QString::fromLatin1(signal), this,
                      SLOT(onHostsChanged()));
    }
    m_hostRegistered = askHostRegistered();
}

void StatusNotifierWatch::onWatcherOwnerChanged(const QString&, const QString&, const QString& newOwner) {
    update(!newOwner.isEmpty() && askHostRegistered());
}

void StatusNotifierWatch::onHostsChanged() {
    update(askHostRegistered());
}

bool StatusNotifierWatch::askHostRegistered() const {
    QDBusMessage get = QDBusMessage::createMethodCall(
        WATCHER_SERVICE, WATCHER_PATH, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({WATCHER_INTERFACE, QStringLiteral("IsStatusNotifierHostRegistered")});
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, ANSWER_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void StatusNotifierWatch::update(bool hostRegistered) {
    if (hostRegistered == m_hostRegistered) {
        return;
    }
    m_hostRegistered = hostRegistered;
    m_changed();
}

} // namespace vexa::platform
