/*
 * Runs a private D-Bus daemon for a test and talks to Lookout's control interface over it. start()
 * launches the daemon, publishes its address in the environment for programs started later,
 * connects and begins recording announcements; everything else needs a successful start. Calls and
 * property reads block for their reply, while announcements arrive through Qt's event loop and are
 * waited for with eventuallyDelivered(). The helpers at the end turn property maps into text for
 * comparison.
 */
#include "tests/lookout_control/control_bus_session.h"

#include "common/messages/control_bus.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QStringList>

#include <cstdlib>

namespace vexa::test {

namespace {

const QString CONNECTION_NAME = QStringLiteral("control-test");
constexpr int CALL_TIMEOUT_MS = 20000;

} // namespace

ControlBusSession::~ControlBusSession() {
    // The recorder works on the connection, so it goes first; the daemon is stopped last, when
    // nothing here uses it any more. The connection is null when start() gave up early.
    m_recorder.reset();
    if (m_connection) {
        m_connection.reset();
        // Qt keeps a connection under its name until this call. Without it, the next session in
        // this process would be handed the old connection under the same name.
        QDBusConnection::disconnectFromBus(CONNECTION_NAME);
    }
    m_server.stop();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

std::string ControlBusSession::start(const std::filesystem::path& configuration) {
    if (!SpawnedServer::installed("dbus-daemon")) {
        return "dbus-daemon is not installed";
    }
    const std::string configured = configuration.empty() ? "--session" : "--config-file=" + configuration.string();
    m_address = QString::fromStdString(
        m_server.start("dbus-daemon", {configured, "--nofork", "--nopidfile", "--print-address={fd}"}));
    if (m_address.isEmpty()) {
        return "dbus-daemon did not start";
    }
    // Programs started from here on inherit this address, so it has to be set before Lookout or
    // the vexa command is launched.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toStdString().c_str(), 1);
    m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, CONNECTION_NAME));
    if (!m_connection->isConnected()) {
        return "no connection to the test's bus";
    }
    m_recorder = std::make_unique<PropertiesRecorder>(*m_connection);
    return {};
}

bool ControlBusSession::waitForLookout() {
    return eventually(
        [&] { return m_connection->interface()->isServiceRegistered(QString::fromLatin1(CONTROL_BUS_NAME)).value(); },
        {std::chrono::milliseconds(15000)});
}

QDBusMessage ControlBusSession::methodCall(const QString& method, const QVariantList& arguments) const {
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(CONTROL_BUS_NAME), QString::fromLatin1(CONTROL_BUS_PATH),
                                       QString::fromLatin1(CONTROL_BUS_INTERFACE), method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage ControlBusSession::call(const QString& method, const QVariantList& arguments) {
    // Blocks without running the event loop, so announcements that arrive meanwhile are recorded
    // only once events are processed.
    return m_connection->call(methodCall(method, arguments), QDBus::Block, CALL_TIMEOUT_MS);
}

QVariant ControlBusSession::property(const QString& name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(QString::fromLatin1(CONTROL_BUS_NAME), QString::fromLatin1(CONTROL_BUS_PATH),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(CONTROL_BUS_INTERFACE) << name;
    const QDBusMessage reply = m_connection->call(get, QDBus::Block, CALL_TIMEOUT_MS);
    // Get wraps the value in a D-Bus variant, hence the double unwrapping. A failed read ends as
    // an invalid QVariant, which reads as false, 0 or an empty text.
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QVariantMap ControlBusSession::nextAnnouncement(qsizetype seen) {
    // `seen` is also the index of the wanted entry: with 2 seen, this waits for a size of 3 and
    // returns entry 2.
    if (!eventuallyDelivered([&] { return m_recorder->announcements.size() > seen; })) {
        return {{QStringLiteral("none"), true}};
    }
    return m_recorder->announcements[seen];
}

bool eventuallyDelivered(const std::function<bool()>& condition) {
    return eventually(
        [&] {
            // Announcements are delivered as events of this thread; polling the condition alone
            // would never see one arrive.
            QCoreApplication::processEvents();
            return condition();
        },
        {std::chrono::milliseconds(10000)});
}

QVariantMap changes(std::initializer_list<std::pair<const char*, QVariant>> properties) {
    QVariantMap map;
    for (const auto& [name, value] : properties) {
        map.insert(QString::fromLatin1(name), value);
    }
    return map;
}

std::string shown(const QVariantMap& properties) {
    QStringList parts;
    // QVariantMap is sorted by key, so the order in which properties were given does not matter: a
    // profile of 3 and the program sleep give "ActiveProfile=3, ForegroundProgram=sleep".
    for (auto entry = properties.begin(); entry != properties.end(); ++entry) {
        parts.append(entry.key() + "=" + entry.value().toString());
    }
    return parts.join(", ").toStdString();
}

} // namespace vexa::test
