/*
 * Tests the session watch against a private message bus and a fake logind, so the session of the
 * machine itself plays no part. Each fixture test starts its own dbus-daemon and opens one
 * connection for the fake service and another for the watch. Signals go out on the first
 * connection, and the watch turns them into events that are collected in m_events and compared in
 * order. Tests that expect a session to be followed start the service before they create the
 * watch.
 */
#include "platform/desktop/logind_session.h"
#include "tests/desktop/spawned_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vexa::platform {
namespace {

const QString LOGIND = QStringLiteral("org.freedesktop.login1");
const QString MANAGER_PATH = QStringLiteral("/org/freedesktop/login1");
// logind writes a leading digit in an object path as an underscore and its hexadecimal character
// code, so _31 is session 1 and _32 is session 2.
const QString SESSION_PATH = QStringLiteral("/org/freedesktop/login1/session/_31");
const QString OTHER_SESSION_PATH = QStringLiteral("/org/freedesktop/login1/session/_32");
const QString SESSION_INTERFACE = QStringLiteral("org.freedesktop.login1.Session");
const QString PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");

// The part of logind that the watch talks to. It answers on a thread of its own, because the watch waits
// for the answers on the main thread.
class FakeLogind : public QDBusVirtualObject {
public:
    // Atomic because the test's thread sets these while the logind thread reads them to answer.
    // Tests change them before the watch exists, so its first questions already see the new
    // values.
    std::atomic<bool> knowsProcess = true;
    std::atomic<bool> initiallyLocked = false;

    QString introspect(const QString& /*path*/) const override { return {}; }

    // Finds a session by process id or by the name "auto", and hands out the properties of that
    // session. With knowsProcess false, GetSessionByPID falls through to the error reply, while
    // GetSession still succeeds. Each call is answered, if only with an error, so the caller does
    // not have to sit out a timeout.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == QLatin1String("GetSessionByPID") && knowsProcess) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(SESSION_PATH))));
        } else if (member == QLatin1String("GetSession") && message.arguments().value(0) == QLatin1String("auto")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(SESSION_PATH))));
        } else if (member == QLatin1String("GetAll") && message.path() == SESSION_PATH) {
            // The atomic is read into a plain bool first, since the variant has to hold the value
            // itself.
            const QVariantMap properties{{QStringLiteral("LockedHint"), bool(initiallyLocked)},
                                         {QStringLiteral("Active"), true}};
            connection.send(message.createReply(QVariant(properties)));
        } else {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                     QStringLiteral("no such session")));
        }
        return true;
    }
};

class LogindSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SpawnedServer::installed("dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // Without forking, the daemon keeps the process id it was spawned with, so it can be
        // stopped later. It prints its address to the pipe whose number replaces {fd}.
        m_address = QString::fromStdString(
            m_bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"}));
        ASSERT_FALSE(m_address.isEmpty()) << "dbus-daemon did not start";
        m_logindThread.start();
    }

    // Also runs after a skipped or failed SetUp, when the thread may never have started; quit and
    // wait then return at once. The watch goes first, while its connection is still open. The wait
    // is needed because destroying a QThread that is still running aborts the program.
    void TearDown() override {
        m_watch.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
        m_logindThread.quit();
        m_logindThread.wait();
    }

    void startLogind() {
        QDBusConnection logind = QDBusConnection::connectToBus(m_address, QStringLiteral("logind"));
        ASSERT_TRUE(logind.isConnected());
        // SubPath lets this one object answer for all paths below the manager, so calls to the
        // session path reach the same handleMessage.
        ASSERT_TRUE(logind.registerVirtualObject(MANAGER_PATH, &m_logind, QDBusConnection::SubPath));
        // Registration gives the object a helper child, which moves along with it.
        m_logind.moveToThread(&m_logindThread);
        // The name is claimed last, so whoever finds the service on the bus finds an object that
        // can already answer.
        ASSERT_TRUE(logind.registerService(LOGIND));
    }

    void watch() {
        const QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("watch"));
        m_watch = std::make_unique<LogindSessionWatch>(bus, [this](int event) { m_events.push_back(event); });
    }

    static void emitSignal(const QString& path, const QString& interface, const QString& name,
                           const QVariantList& arguments = {}) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        // Picks up the open connection by its name, so startLogind must have run before.
        QDBusConnection(QStringLiteral("logind")).send(signal);
    }

    // The signal carries the interface, the changed properties with their values, and a list of
    // properties that changed without a value, which is empty here.
    static void emitPropertyChanged(const QString& property, bool value, const QString& path = SESSION_PATH) {
        emitSignal(path, PROPERTIES_INTERFACE, QStringLiteral("PropertiesChanged"),
                   {SESSION_INTERFACE, QVariantMap{{property, value}}, QStringList()});
    }

    // Signals arrive in the order they were sent: waiting for a count also shows that nothing came between.
    bool waitForEvents(std::size_t count) {
        // Signals reach the watch through this thread's event loop, so the loop has to be turned
        // while waiting. More events than asked for also count as success, which is why tests
        // compare the whole list afterwards.
        const QDeadlineTimer deadline(5000);
        while (m_events.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_events.size() >= count;
    }

    test::SpawnedServer m_bus;
    QString m_address;
    QThread m_logindThread;
    FakeLogind m_logind;
    std::unique_ptr<LogindSessionWatch> m_watch;
    std::vector<int> m_events;
};

TEST_F(LogindSessionTest, ReportsEachChangeOfLockAndActiveStateOnce) {
    startLogind();
    watch();
    ASSERT_TRUE(m_watch->watching());

    // Eight signals are sent and five events expected: the two confirmations by LockedHint and the
    // signal of the other session must add nothing.
    emitSignal(SESSION_PATH, SESSION_INTERFACE, QStringLiteral("Lock"));
    emitPropertyChanged(QStringLiteral("LockedHint"), true); // the screen locker confirms: still one lock
    emitSignal(OTHER_SESSION_PATH, SESSION_INTERFACE, QStringLiteral("Unlock")); // someone else's session
    emitSignal(SESSION_PATH, SESSION_INTERFACE, QStringLiteral("Unlock"));
    emitPropertyChanged(QStringLiteral("LockedHint"), false);
    emitPropertyChanged(QStringLiteral("LockedHint"), true); // a locker that locks without being asked
    emitPropertyChanged(QStringLiteral("Active"), false);    // another user's session takes the screen
    emitPropertyChanged(QStringLiteral("Active"), true);
    ASSERT_TRUE(waitForEvents(5));
    EXPECT_EQ(m_events, (std::vector<int>{WTS_SESSION_LOCK, WTS_SESSION_UNLOCK, WTS_SESSION_LOCK,
                                          WTS_CONSOLE_DISCONNECT, WTS_CONSOLE_CONNECT}));
}

TEST_F(LogindSessionTest, SessionAlreadyLockedAtStartIsReportedOnlyWhenUnlocked) {
    m_logind.initiallyLocked = true;
    startLogind();
    watch();
    // The session was read as locked at the start, so this signal changes nothing. If it were
    // reported, it would stand first in the list and fail the comparison.
    emitSignal(SESSION_PATH, SESSION_INTERFACE, QStringLiteral("Lock"));
    emitSignal(SESSION_PATH, SESSION_INTERFACE, QStringLiteral("Unlock"));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(m_events, (std::vector<int>{WTS_SESSION_UNLOCK}));
}

TEST_F(LogindSessionTest, ProgramOutsideAnySessionFollowsTheUsersSession) {
    // The question by process id now gets an error, so the session can be found only by asking for
    // "auto".
    m_logind.knowsProcess = false;
    startLogind();
    watch();
    ASSERT_TRUE(m_watch->watching());
    emitSignal(SESSION_PATH, SESSION_INTERFACE, QStringLiteral("Lock"));
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(m_events, (std::vector<int>{WTS_SESSION_LOCK}));
}

TEST_F(LogindSessionTest, WithoutLogindNothingIsWatched) {
    // The bus is running, but nobody owns logind's name on it.
    watch();
    EXPECT_FALSE(m_watch->watching());
}

TEST(LogindSession, WithoutABusNothingIsWatched) {
    // A connection name that was never opened gives a disconnected object, so this test needs
    // neither a daemon nor the fixture.
    LogindSessionWatch watch(QDBusConnection(QStringLiteral("never connected")), [](int) {});
    EXPECT_FALSE(watch.watching());
}

} // namespace
} // namespace vexa::platform
