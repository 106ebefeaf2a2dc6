/*
 * Runs GnomeShellFocus against a fake shell extension on a private dbus-daemon. Three named
 * connections play the parts: "shell" owns org.gnome.Shell and serves the extension, "lookout" is
 * the adapter's, and "impostor" is a stranger. Questions and window commands travel from the
 * adapter to FakeFocusExtension on m_shellThread; focus reports travel back as signals sent by
 * report(), which waits for a marker to know they were handled. A test that expects an answer
 * calls startShell() before follow(), since the adapter asks when it is made.
 */
#include "platform/desktop/desktop.h"
#include "platform/desktop/gnome_shell_focus.h"
#include "tests/desktop/spawned_server.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace vexa::platform {
namespace {

const QString SHELL = QStringLiteral("org.gnome.Shell");
const QString FOCUS_PATH = QString::fromLatin1(GNOME_SHELL_FOCUS_PATH);
const QString FOCUS_INTERFACE = QString::fromLatin1(GNOME_SHELL_FOCUS_INTERFACE);
const QString BARRIER_INTERFACE = QStringLiteral("test.Barrier");

// One focus report. arguments() gives the six values in wire order, for both the GetFocused reply
// and the FocusChanged signal, so the two cannot drift apart.
struct Focus {
    qulonglong window;
    uint processId;
    QString appId;
    QString title;
    bool canMaximize;
    bool canMinimize;

    QVariantList arguments() const { return {window, processId, appId, title, canMaximize, canMinimize}; }
};

// EDITOR is what GetFocused returns, so window 7 can come from the first question, while window 8
// can come only from a signal. EDITOR cannot be minimised, which lets a test tell the two style
// bits apart.
const Focus EDITOR{7, 4321, QStringLiteral("org.example.Editor"), QStringLiteral("notes.txt"), true, false};
const Focus TERMINAL{8, 4400, QStringLiteral("terminal"), QStringLiteral("~"), true, true};

// The extension's object in the shell. It answers on a thread of its own, because the adapter waits for
// the first answer on the main thread.
class FakeFocusExtension : public QDBusVirtualObject {
public:
    // Atomic because the test sets it on the main thread while the shell's thread reads it.
    std::atomic<bool> present = true;

    QString introspect(const QString& /*path*/) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // With present off, the object stays registered and the shell keeps its bus name, but each
        // call fails as if the method did not exist.
        if (!present || message.interface() != FOCUS_INTERFACE) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("no such method")));
            return true;
        }
        if (message.member() == QLatin1String("GetFocused")) {
            connection.send(message.createReply(EDITOR.arguments()));
            return true;
        }
        // GetFocused has returned by now, so the list holds only window commands, written like
        // "Maximize 7".
        const QMutexLocker lock(&m_mutex);
        m_commands.append(message.member() + QLatin1Char(' ') +
                          QString::number(message.arguments().value(0).toULongLong()));
        connection.send(message.createReply());
        return true;
    }

    QStringList commands() {
        const QMutexLocker lock(&m_mutex);
        return m_commands;
    }

private:
    QMutex m_mutex;
    QStringList m_commands;
};

// Notes that a marker sent after a signal has come in on the adapter's connection, so the signal before it
// has been handled too.
class Barrier : public QObject {
    Q_OBJECT

public:
    // A plain int will do: the slot runs on the main thread, from processEvents(), and the tests
    // read it there too.
    int reached = 0;

public slots:
    void onReached() { ++reached; }
};

class GnomeShellFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::SpawnedServer::installed("dbus-daemon")) {
            // A skip here leaves out the test body, but TearDown still runs and has to cope with
            // connections never opened and a thread never started.
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        m_address = QString::fromStdString(
            m_bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"}));
        ASSERT_FALSE(m_address.isEmpty()) << "dbus-daemon did not start";
        m_shellThread.start();
        QDBusConnection lookout = connection("lookout");
        // The empty service name accepts the marker from any sender, so report() can wait for an
        // impostor's signal just as for the shell's.
        ASSERT_TRUE(lookout.connect({}, FOCUS_PATH, BARRIER_INTERFACE, QStringLiteral("Reached"), &m_barrier,
                                    SLOT(onReached())));
    }

    void TearDown() override {
        // The adapter goes before the connection it uses is closed.
        m_focus.reset();
        for (const char* name : {"shell", "impostor", "lookout"}) {
            // Connection names are global to the process. Left open, "shell" would give the next
            // test the connection to this test's bus instead of a new one.
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
        }
        // The thread has to end before the fixture's members are destroyed: m_extension lives on
        // it, and destroying a QThread that still runs aborts the process.
        m_shellThread.quit();
        m_shellThread.wait();
    }

    void startShell() {
        QDBusConnection shell = connection("shell");
        ASSERT_TRUE(shell.registerVirtualObject(FOCUS_PATH, &m_extension));
        // Registration gives the object a helper child, which moves along with it.
        m_extension.moveToThread(&m_shellThread);
        // The name is claimed last, so whoever finds an owner for org.gnome.Shell also finds the
        // object in place and on its own thread.
        ASSERT_TRUE(shell.registerService(SHELL));
    }

    QDBusConnection connection(const char* name) const {
        // Opens a connection on the first use of a name and returns the same one afterwards. So
        // report("shell", ...) sends from the connection that owns org.gnome.Shell, and "impostor"
        // comes into being with its first report.
        return QDBusConnection::connectToBus(m_address, QString::fromLatin1(name));
    }

    void follow() { m_focus = std::make_unique<GnomeShellFocus>(connection("lookout")); }

    // Sends a focus report from the connection `from`, followed by a marker from the same connection, and
    // waits until the adapter's connection has delivered the marker.
    void report(const char* from, const Focus& focus) {
        QDBusConnection sender = connection(from);
        QDBusMessage signal = QDBusMessage::createSignal(FOCUS_PATH, FOCUS_INTERFACE, QStringLiteral("FocusChanged"));
        signal.setArguments(focus.arguments());
        ASSERT_TRUE(sender.send(signal));
        // Taken before the marker is sent, so only this report's marker can end the wait.
        const int reached = m_barrier.reached;
        ASSERT_TRUE(sender.send(QDBusMessage::createSignal(FOCUS_PATH, BARRIER_INTERFACE, QStringLiteral("Reached"))));
        ASSERT_TRUE(test::eventually([&] {
            // Signals reach the adapter and the barrier through the main thread's event loop, so
            // the wait has to keep it turning.
            QCoreApplication::processEvents();
            return m_barrier.reached > reached;
        }));
    }

    test::SpawnedServer m_bus;
    QString m_address;
    QThread m_shellThread;
    FakeFocusExtension m_extension;
    Barrier m_barrier;
    std::unique_ptr<GnomeShellFocus> m_focus;
};

TEST_F(GnomeShellFocusTest, AsksTheExtensionOnceAtStart) {
    startShell();
    follow();
    EXPECT_TRUE(m_focus->answered());
    // No signal has been sent, so these values can only come from the GetFocused reply.
    EXPECT_EQ(m_focus->foregroundWindow(), (ForegroundWindow{7, 4321, "org.example.Editor", "notes.txt"}));
    const std::optional<ForegroundInfo> info = m_focus->foregroundInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->window, 7u);
    EXPECT_EQ(info->style, WS_MAXIMIZEBOX) << "the window cannot be minimised";
    EXPECT_FALSE(info->isDesktop);
}

TEST_F(GnomeShellFocusTest, FollowsTheShellAndIgnoresReportsFromAnyOtherConnection) {
    startShell();
    follow();
    report("shell", TERMINAL);
    EXPECT_EQ(m_focus->foregroundWindow(), (ForegroundWindow{8, 4400, "terminal", "~"}));

    // Path, interface and arguments are all valid and only the sender differs. EDITOR differs from
    // the window held, so a report taken by mistake would show as 7 instead of 8.
    report("impostor", EDITOR);
    EXPECT_EQ(m_focus->foregroundWindow(), (ForegroundWindow{8, 4400, "terminal", "~"}));

    // Window 0 is how the shell reports that nothing has the focus; it must clear the stored
    // window, not be stored as one.
    report("shell", {0, 0, {}, {}, false, false});
    EXPECT_FALSE(m_focus->foregroundWindow()) << "no window has the focus";
    EXPECT_FALSE(m_focus->foregroundInfo());
}

TEST_F(GnomeShellFocusTest, KeepsTitlesAndAppIdsShortAndFreeOfControlAndFormatCharacters) {
    startShell();
    follow();
    // Four characters have to go: newline, escape, tab and the U+202E direction override. What is
    // left starts with "linebreak[31mred", 16 characters, then the x's. The full length expected
    // below also shows that the removal comes before the cut.
    const QString hostile = QStringLiteral("line\nbreak\x1b[31m\tred\u202E") + QString(2000, QLatin1Char('x'));
    // A title that would be cut between the two halves of a character outside the basic plane.
    const QString astral =
        QString(GNOME_SHELL_TEXT_LIMIT - 1, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x8E\xB9");
    report("shell", {9, 10, hostile, astral, true, true});
    const std::optional<ForegroundWindow> window = m_focus->foregroundWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->appId.substr(0, 20), "linebreak[31mredxxxx");
    EXPECT_EQ(QString::fromStdString(window->appId).size(), GNOME_SHELL_TEXT_LIMIT);
    EXPECT_EQ(window->title, std::string(GNOME_SHELL_TEXT_LIMIT - 1, 'a'));
}

TEST_F(GnomeShellFocusTest, WindowKeysAskTheExtension) {
    startShell();
    follow();
    m_focus->sendSysCommand(7, SC_MAXIMIZE);
    m_focus->sendSysCommand(7, 0xF060); // closing is no window key's business
    m_focus->sendSysCommand(7, SC_MINIMIZE);
    // The commands are only recorded once the shell's thread has handled them, hence the wait. Had
    // the middle one been passed on, it would stand second in the list and fail the comparison.
    EXPECT_TRUE(test::eventually([&] { return m_extension.commands().size() >= 2; }));
    EXPECT_EQ(m_extension.commands(), (QStringList{QStringLiteral("Maximize 7"), QStringLiteral("Minimize 7")}));
}

TEST_F(GnomeShellFocusTest, AShellWithoutTheExtensionOrNoShellIsNotAnAnswer) {
    follow();
    EXPECT_FALSE(m_focus->answered()) << "nobody owns org.gnome.Shell";
    // The first adapter is gone before the shell appears, so the next result rests on a new
    // question alone.
    m_focus.reset();
    // Set before the shell starts, so the adapter never meets the extension as present.
    m_extension.present = false;
    startShell();
    follow();
    EXPECT_FALSE(m_focus->answered()) << "the shell runs without the extension";
    EXPECT_FALSE(m_focus->foregroundWindow());
}

// The desktop of a GNOME session takes the extension where it answers and says how to enable it where not.
TEST_F(GnomeShellFocusTest, TheDesktopOfAGnomeSessionSaysWhichItUses) {
    // createDesktop() is given no bus address, so the private bus has to be named through the
    // environment.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toStdString().c_str(), 1);
    const DesktopSession gnome{SessionKind::Wayland, Compositor::Gnome, "", "wayland-0"};
    // Made before startShell(), while org.gnome.Shell has no owner; the same call after it shows
    // the other outcome.
    const DesktopChoice without = createDesktop(gnome, "");
    EXPECT_THAT(without.statements, ::testing::Contains(::testing::HasSubstr("foreground window: none")));
    EXPECT_EQ(without.statements.back(), "GNOME Shell's extension for Lookout does not answer; enable it with: "
                                         "gnome-extensions enable lookout@vexa-keyboard.example (then log in "
                                         "again on Wayland)");

    startShell();
    const DesktopChoice with = createDesktop(gnome, "");
    EXPECT_THAT(with.statements,
                ::testing::IsSupersetOf({"foreground window: GNOME Shell extension on the session bus",
                                         "window commands: GNOME Shell extension on the session bus"}));
    EXPECT_EQ(with.desktop->foregroundWindow(), (ForegroundWindow{7, 4321, "org.example.Editor", "notes.txt"}));
    EXPECT_EQ(with.desktop->unavailableReason(), std::nullopt);
    with.desktop->SendSysCommand(7, SC_MINIMIZE);
    // Only one command has been sent on this bus, so a non-empty list is already the complete one.
    EXPECT_TRUE(test::eventually([&] { return !m_extension.commands().isEmpty(); }));
    EXPECT_EQ(m_extension.commands(), QStringList{QStringLiteral("Minimize 7")});
    // Later tests in this process would otherwise inherit this test's bus address.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace vexa::platform

#include "gnome_shell_focus_test.moc"
