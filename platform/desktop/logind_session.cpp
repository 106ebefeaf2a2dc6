/*
 * Follows one logind session over D-Bus and turns its signals into WTS_* codes for a handler. The
 * constructor works in a fixed order: find the session's object path, read its present state, then
 * subscribe to its signals. From then on the slots lead into setLocked and setActive, which
 * compare with the stored state and call the handler on a change. Without a bus connection or a
 * session path nothing is subscribed and watching() stays false.
 */
#include "platform/desktop/logind_session.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariant>

#include <unistd.h>

namespace vexa::platform {

namespace {

const QString LOGIND_SERVICE = QStringLiteral("org.freedesktop.login1");
const QString MANAGER_PATH = QStringLiteral("/org/freedesktop/login1");
const QString MANAGER_INTERFACE = QStringLiteral("org.freedesktop.login1.Manager");
const QString SESSION_INTERFACE = QStringLiteral("org.freedesktop.login1.Session");
const QString PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");

// logind answers at once or not at all; the program must not hang at start-up waiting for it.
constexpr int CALL_TIMEOUT_MS = 2000;

} // namespace

LogindSessionWatch::LogindSessionWatch(const QDBusConnection& bus, SessionHandler handler)
    : m_bus(bus), m_handler(std::move(handler)) {
    if (!m_bus.isConnected()) {
        return;
    }
    const QString path = sessionPath();
    if (path.isEmpty()) {
        return;
    }
    readInitialState(path);
    // The first connect that fails skips the rest, so m_watching is true just when all three
    // succeeded. SLOT() signatures are matched as text at run time: renaming or retyping a slot
    // breaks the connect, not the build.
    m_watching =
        m_bus.connect(LOGIND_SERVICE, path, SESSION_INTERFACE, QStringLiteral("Lock"), this, SLOT(onLock())) &&
        m_bus.connect(LOGIND_SERVICE, path, SESSION_INTERFACE, QStringLiteral("Unlock"), this, SLOT(onUnlock())) &&
        m_bus.connect(LOGIND_SERVICE, path, PROPERTIES_INTERFACE, QStringLiteral("PropertiesChanged"), this,
                      SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
}

QString LogindSessionWatch::sessionPath() {
    // A program started outside any session (by the user's service manager) follows the user's graphical
    // session, which logind calls "auto".
    QDBusMessage byProcess = QDBusMessage::createMethodCall(LOGIND_SERVICE, MANAGER_PATH, MANAGER_INTERFACE,
                                                            QStringLiteral("GetSessionByPID"));
    byProcess << static_cast<quint32>(::getpid());
    QDBusMessage automatic =
        QDBusMessage::createMethodCall(LOGIND_SERVICE, MANAGER_PATH, MANAGER_INTERFACE, QStringLiteral("GetSession"));
    automatic << QStringLiteral("auto");
    // The process's own session is preferred; "auto" counts when that call fails, times out or
    // gives an empty path. If both time out, the constructor has blocked for about 4000 ms.
    for (const QDBusMessage& call : {byProcess, automatic}) {
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, CALL_TIMEOUT_MS);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
            if (!path.isEmpty()) {
                return path;
            }
        }
    }
    return {};
}

void LogindSessionWatch::readInitialState(const QString& path) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(LOGIND_SERVICE, path, PROPERTIES_INTERFACE, QStringLiteral("GetAll"));
    call << SESSION_INTERFACE;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return;
    }
    const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
    // Written straight to the members, so the handler is not called: a session already locked at
    // the start reports nothing until it is unlocked. A missing property falls back to the value
    // the member starts with.
    m_locked = properties.value(QStringLiteral("LockedHint"), false).toBool();
    m_active = properties.value(QStringLiteral("Active"), true).toBool();
}

void LogindSessionWatch::onLock() {
    setLocked(true);
}

void LogindSessionWatch::onUnlock() {
    setLocked(false);
}

void LogindSessionWatch::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& /*invalidated*/) {
    // PropertiesChanged is one signal for all interfaces of the session object; its first argument
    // says whose properties changed.
    if (interface != SESSION_INTERFACE) {
        return;
    }
    // A property absent from `changed` leaves its state alone. When both come in one signal, the
    // lock change is reported first.
    if (const auto locked = changed.constFind(QStringLiteral("LockedHint")); locked != changed.constEnd()) {
        setLocked(locked->toBool());
    }
    if (const auto active = changed.constFind(QStringLiteral("Active")); active != changed.constEnd()) {
        setActive(active->toBool());
    }
}

void LogindSessionWatch::setLocked(bool locked) {
    if (locked == m_locked) {
        return;
    }
    m_locked = locked;
    m_handler(locked ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK);
}

void LogindSessionWatch::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    m_handler(active ? WTS_CONSOLE_CONNECT : WTS_CONSOLE_DISCONNECT);
}

} // namespace vexa::platform
