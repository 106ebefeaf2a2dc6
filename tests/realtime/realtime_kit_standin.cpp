/*
 * Starts a private dbus-daemon and answers RealtimeKit's requests on it from a separate thread.
 * The bus object writes the configuration, starts the daemon and publishes its address in the
 * environment; startRealtimeKit then connects, registers the handler and claims the service name.
 * The handler records each scheduling request before deciding on it, and a mutex guards the record
 * because the tests read it from another thread.
 */
#include "tests/realtime/realtime_kit_standin.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace vexa::test {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.RealtimeKit1");
const QString OBJECT = QStringLiteral("/org/freedesktop/RealtimeKit1");
const QString CONNECTION = QStringLiteral("realtime-kit");
constexpr int MAX_REALTIME_PRIORITY = 20;

} // namespace

QString RealtimeKitStandIn::introspect(const QString& /*path*/) const {
    return {};
}

bool RealtimeKitStandIn::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    // The arguments of Get are the interface and then the property, so index 1 is the property
    // name. value() yields an empty variant when the argument is absent, where indexing would not
    // be allowed.
    if (member == QLatin1String("Get") && arguments.value(1) == QLatin1String("RTTimeUSecMax")) {
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(qlonglong(rttimeMax)))));
    } else if (member == QLatin1String("Get") && arguments.value(1) == QLatin1String("MaxRealtimePriority")) {
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(MAX_REALTIME_PRIORITY))));
    } else if (member == QLatin1String("MakeThreadRealtimeWithPID") && arguments.size() == 3) {
        const Call call{arguments[0].toULongLong(), arguments[1].toULongLong(), arguments[2].toUInt()};
        {
            std::lock_guard lock(m_mutex);
            // Recorded ahead of the decision, so refused requests count too.
            m_calls.push_back(call);
        }
        const sched_param parameter{static_cast<int>(call.priority)};
        // With refuse set the scheduler is not touched. With grant set the thread is really
        // changed, and a failure, such as a missing privilege, is reported as a refusal. With
        // neither, the caller hears success while its scheduling stays as it was.
        if (refuse || (grant && sched_setscheduler(static_cast<pid_t>(call.thread), SCHED_RR | SCHED_RESET_ON_FORK,
                                                   &parameter) != 0)) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("not allowed")));
        } else {
            connection.send(message.createReply());
        }
    } else {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                 QStringLiteral("unknown")));
    }
    // True tells QtDBus that a reply has been sent, which holds for unknown members as well.
    return true;
}

std::vector<RealtimeKitStandIn::Call> RealtimeKitStandIn::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

PrivateSystemBus::PrivateSystemBus() {
    // The address stays empty on this path, which is how running() reports that there is no bus.
    if (!SpawnedServer::installed("dbus-daemon")) {
        return;
    }
    m_folder = std::filesystem::temp_directory_path() / ("vexa-system-bus-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path config = m_folder / "system.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>system</type><listen>unix:dir="
                          << m_folder.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/></policy></busconfig>\n";
    m_address = QString::fromStdString(m_bus.start(
        "dbus-daemon", {"--config-file=" + config.string(), "--nofork", "--nopidfile", "--print-address={fd}"}));
    if (running()) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
    }
    m_kitThread.start();
}

PrivateSystemBus::~PrivateSystemBus() {
    // The connection goes first so that no new request arrives, then the thread is waited for, and
    // only then is the daemon stopped and its folder removed.
    QDBusConnection::disconnectFromBus(CONNECTION);
    m_kitThread.quit();
    m_kitThread.wait();
    m_bus.stop();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

bool PrivateSystemBus::startRealtimeKit() {
    QDBusConnection connection = QDBusConnection::connectToBus(m_address, CONNECTION);
    if (!connection.isConnected() || !connection.registerVirtualObject(OBJECT, &kit)) {
        return false;
    }
    // Registration gives the object a helper child, which moves along with it.
    kit.moveToThread(&m_kitThread);
    // The name is claimed last: a client that finds the service also finds its object registered.
    return connection.registerService(SERVICE);
}

} // namespace vexa::test
