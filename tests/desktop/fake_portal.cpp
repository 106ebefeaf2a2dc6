/*
 * Stands in for the desktop portal's hot key calls and answers them as the last behave() told it
 * to. handleMessage picks the branch by member name; CreateSession and BindShortcuts end in
 * respond(), which sends the method reply and then the Response signal that carries the result.
 * The settings and the lists of what was asked are shared between the answering thread and the
 * test, so both sides reach them under m_lock. activate() stands apart: it uses no state and sends
 * its signal on whichever connection it is given.
 */
#include "tests/desktop/fake_portal.h"

#include "platform/desktop/portal_request.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace vexa::test {

using platform::PortalShortcut;
using platform::PortalShortcuts;

namespace {

const QString SHORTCUTS = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Derives the path from the caller's unique bus name, so both sides can work it out alone: kind
// "request", sender ":1.42" and token "t1" give /org/freedesktop/portal/desktop/request/1_42/t1.
// The colon is cut and the dots replaced because a path element may hold only letters, digits and
// underscores; the token goes in unchanged and must keep to that too.
QString objectPath(const QDBusMessage& message, const QString& kind, const QString& token) {
    QString sender = message.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, sender, token);
}

// Counts on the options map being the last argument, wherever it stands in the call. constLast()
// needs a non-empty list, so this is only for calls that carry at least one argument.
QVariantMap lastOptions(const QDBusMessage& message) {
    return qdbus_cast<QVariantMap>(message.arguments().constLast());
}

} // namespace

void FakePortal::behave(const Behaviour& behaviour) {
    const std::lock_guard lock(m_lock);
    m_behaviour = behaviour;
}

QString FakePortal::introspect(const QString& path) const {
    const std::lock_guard lock(m_lock);
    // With the interface switched off the result is empty, and the caller still gets a well-formed
    // but bare <node></node>.
    if (path != QLatin1String(platform::PORTAL_PATH) || !m_behaviour.globalShortcuts) {
        return {};
    }
    return QStringLiteral("<interface name=\"%1\"><property name=\"version\" type=\"u\" access=\"read\"/></interface>")
        .arg(SHORTCUTS);
}

bool FakePortal::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    if (member == QLatin1String("Introspect")) {
        // introspect() takes m_lock itself, so this branch must not hold it: a std::mutex cannot
        // be locked twice by the same thread.
        connection.send(message.createReply(QStringLiteral("<node>%1</node>").arg(introspect(message.path()))));
    } else if (member == QLatin1String("Get") && message.arguments().value(0) == SHORTCUTS) {
        const std::lock_guard lock(m_lock);
        // Properties.Get returns a variant, hence the QDBusVariant around the version; a bare
        // number would have another signature. A Get for any other interface falls through to
        // UnknownMethod.
        connection.send(
            m_behaviour.globalShortcuts
                ? message.createReply(QVariant::fromValue(QDBusVariant(m_behaviour.version)))
                : message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such interface")));
    } else if (member == QLatin1String("CreateSession")) {
        createSession(message, connection);
    } else if (member == QLatin1String("BindShortcuts")) {
        bindShortcuts(message, connection);
    } else if (member == QLatin1String("Close")) {
        const std::lock_guard lock(m_lock);
        // Close is called on the session object itself, so the message's path says which session
        // ended.
        m_closedSessions.append(message.path());
        connection.send(message.createReply());
    } else {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
    }
    // True even after an error reply: it tells Qt that the message has been answered, so Qt adds
    // no error of its own.
    return true;
}

void FakePortal::createSession(const QDBusMessage& message, const QDBusConnection& connection) {
    const QVariantMap options = lastOptions(message);
    const QString session = objectPath(message, QStringLiteral("session"),
                                       options.value(QStringLiteral("session_handle_token")).toString());
    {
        // Recorded before the answer goes out, so a test that has seen the Response also finds the
        // session in sessions().
        const std::lock_guard lock(m_lock);
        m_sessions.append(session);
    }
    respond(message, connection, 0, {{QStringLiteral("session_handle"), session}});
}

void FakePortal::bindShortcuts(const QDBusMessage& message, const QDBusConnection& connection) {
    const PortalShortcuts wanted = qdbus_cast<PortalShortcuts>(message.arguments().value(1));
    PortalShortcuts given;
    Behaviour behaviour;
    {
        const std::lock_guard lock(m_lock);
        // One copy serves the whole call, so a behave() from the test's thread in between cannot
        // mix two settings in one answer.
        behaviour = m_behaviour;
        for (const PortalShortcut& shortcut : wanted) {
            const QString preferred = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
            m_preferredTriggers.append(preferred);
            // The answer keeps the id and description and names the keys in effect: a userTrigger
            // if one is set, otherwise what the caller preferred.
            given.append({shortcut.id,
                          {{QStringLiteral("description"), shortcut.properties.value(QStringLiteral("description"))},
                           {QStringLiteral("trigger_description"), behaviour.userTrigger.value_or(preferred)}}});
        }
    }
    if (behaviour.declines) {
        // A refusal is response code 1 with no results. The preferred triggers have been recorded
        // by then all the same.
        respond(message, connection, 1, {});
        return;
    }
    respond(message, connection, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(given)}});
}

void FakePortal::respond(const QDBusMessage& message, const QDBusConnection& connection, uint code,
                         const QVariantMap& results) {
    const QString request = objectPath(message, QStringLiteral("request"),
                                       lastOptions(message).value(QStringLiteral("handle_token")).toString());
    // The reply goes first and the signal second on one connection, and the bus keeps that order,
    // so the caller knows the request path before its Response arrives.
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    // Targeted at the caller alone; other clients on the bus do not receive this Response.
    QDBusMessage response = QDBusMessage::createTargetedSignal(
        message.service(), request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    response << code << results;
    connection.send(response);
}

QStringList FakePortal::preferredTriggers() const {
    // The copy is taken under the lock, so the caller can read it while the portal's thread goes
    // on appending.
    const std::lock_guard lock(m_lock);
    return m_preferredTriggers;
}

QStringList FakePortal::sessions() const {
    const std::lock_guard lock(m_lock);
    return m_sessions;
}

QStringList FakePortal::closedSessions() const {
    const std::lock_guard lock(m_lock);
    return m_closedSessions;
}

void FakePortal::activate(const QDBusConnection& connection, const QString& session, const QString& shortcut) {
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(platform::PORTAL_PATH), SHORTCUTS, QStringLiteral("Activated"));
    // The C++ types fix the signature on the wire, here "osta{sv}"; a plain 0 would go out as a
    // 32-bit int and no longer match.
    signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(0) << QVariantMap();
    connection.send(signal);
}

} // namespace vexa::test
