// The KWin adapter against a stand-in for KWin's scripting interface on a private message bus.

#include "platform/desktop/kwin_windows.h"
#include "tests/desktop/spawned_server.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace vexa::platform {
namespace {

// The first name belongs to the fake KWin. The path and interface are the adapter's own object,
// which the tests call as KWin's script would.
const QString KWIN = QStringLiteral("org.kde.KWin");
const QString WINDOWS_PATH = QStringLiteral("/example/vexa_keyboard/KWinWindows");
const QString WINDOWS_INTERFACE = QStringLiteral("example.vexa_keyboard.KWinWindows1");
// Each load gets this same id, so the script's path is known beforehand: /Scripting/Script7 or /7.
constexpr int SCRIPT_ID = 7;

// What KWin's scripting interface was asked. It answers on a thread of its own, because the adapter
// waits for the answers on the main thread.
struct ScriptingLog {
    QStringList calls;  // "member argument..." in order
    QString loader;     // who asked to load the script
    QString scriptText; // the script as it was when loaded
    QStringList loaded; // the scripts KWin holds now, by name
};

class FakeKWin : public QDBusVirtualObject {
public:
    // Plasma 5 serves a loaded script at /<id>, Plasma 6 at /Scripting/Script<id>.
    FakeKWin(bool plasma5, const QStringList& loaded) : m_plasma5(plasma5) { m_log.loaded = loaded; }

    QString introspect(const QString&) const override { return {}; }

    // Notes the call first and then plays KWin's part, so calls that end in an error are in the
    // log too. The lock is held from the note to the reply, so log() never sees a call noted but
    // not yet carried out.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        QStringList call{member};
        for (const QVariant& argument : message.arguments()) {
            call << argument.toString();
        }
        if (message.path() != QLatin1String("/Scripting")) {
            call << message.path();
        }
        QMutexLocker lock(&m_mutex);
        m_log.calls << call.join(QLatin1Char(' '));
        if (member == QLatin1String("isScriptLoaded")) {
            connection.send(message.createReply(m_log.loaded.contains(message.arguments().value(0).toString())));
        } else if (member == QLatin1String("loadScript")) {
            // For an incoming call this is the sender's unique bus name. callAsync() uses it later
            // as the address of the adapter.
            m_log.loader = message.service();
            // Read at once, because the adapter deletes its copy when it ends. A file that cannot
            // be opened leaves the text empty, and the comparison in the test then fails.
            QFile script(message.arguments().value(0).toString());
            m_log.scriptText = script.open(QIODevice::ReadOnly) ? QString::fromUtf8(script.readAll()) : QString();
            m_log.loaded << message.arguments().value(1).toString();
            connection.send(message.createReply(SCRIPT_ID));
        } else if (member == QLatin1String("unloadScript")) {
            // removeAll() returns how many entries went, so the answer is true only if the script
            // was loaded.
            connection.send(message.createReply(m_log.loaded.removeAll(message.arguments().value(0).toString()) > 0));
        } else if (member == QLatin1String("run") && message.path() == scriptPath()) {
            connection.send(message.createReply());
        } else {
            // The first run call of the Plasma 5 case ends here: /Scripting/Script7 does not exist
            // there, and the error is what leads the adapter on to /7.
            connection.send(message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("no such object")));
        }
        return true;
    }

    ScriptingLog log() {
        QMutexLocker lock(&m_mutex);
        return m_log;
    }

private:
    QString scriptPath() const {
        return m_plasma5 ? QStringLiteral("/%1").arg(SCRIPT_ID) : QStringLiteral("/Scripting/Script%1").arg(SCRIPT_ID);
    }

    const bool m_plasma5;
    QMutex m_mutex;
    ScriptingLog m_log;
};

// Gives each test its own bus, a script template and a thread for the fake KWin. The adapter lives
// on the main thread, so a test that calls it must keep the event loop turning while it waits, as
// awaited() does. startKWin() comes before startWindows() wherever the start should succeed.
class KWinWindowsTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (!test::SpawnedServer::installed("dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        m_address = QString::fromStdString(
            m_bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"}));
        ASSERT_FALSE(m_address.isEmpty()) << "dbus-daemon did not start";
        // KWinWindows is given no address, so it has to find the private bus through the
        // environment.
        setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
        m_template = root() / "vexa-focus.js";
        QFile script(QString::fromStdString(m_template.string()));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The adapter replaces the marker with its own bus name; the tests then look for that name
        // in the text KWin loaded.
        script.write("var LOOKOUT = \"@LOOKOUT_BUS_NAME@\";\n");
        script.close();
        m_kwinThread.start();
    }

    void TearDown() override {
        // The adapter goes first, while the fake KWin can still answer: on its way out it asks
        // KWin to unload the script.
        m_windows.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
        m_kwinThread.quit();
        // The fake lives on this thread, so the thread has to end before the object is deleted.
        m_kwinThread.wait();
        m_kwin.reset();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        TempEnvironment::TearDown();
    }

    void startKWin(bool plasma5 = false, const QStringList& loaded = {}) {
        m_kwin = std::make_unique<FakeKWin>(plasma5, loaded);
        QDBusConnection kwin = QDBusConnection::connectToBus(m_address, QStringLiteral("kwin"));
        ASSERT_TRUE(kwin.isConnected());
        // Registered at the root with its sub-paths, so one object receives the calls to
        // /Scripting, /Scripting/Script7 and /7.
        ASSERT_TRUE(kwin.registerVirtualObject(QStringLiteral("/"), m_kwin.get(), QDBusConnection::SubPath));
        m_kwin->moveToThread(&m_kwinThread);
        // Claimed last, so that an adapter which sees KWin on the bus also finds the scripting
        // object ready on its thread.
        ASSERT_TRUE(kwin.registerService(KWIN));
    }

    // Passes on what start() returns: an empty text for success, otherwise the reason. The runtime
    // folder is where the adapter puts its filled-in copy of the template.
    std::string startWindows() {
        m_windows = std::make_unique<KWinWindows>();
        return m_windows->start(m_template, runtimeDir());
    }

    // A call to the adapter as `connection` makes it, and its answer once the adapter has given it.
    QDBusMessage callWindows(const QString& connection, const QString& member, const QVariantList& arguments = {}) {
        return awaited(callAsync(connection, member, arguments));
    }

    QDBusPendingCall callAsync(const QString& connection, const QString& member, const QVariantList& arguments = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_kwin->log().loader, WINDOWS_PATH, WINDOWS_INTERFACE, member);
        call.setArguments(arguments);
        // This constructor only looks up a connection by its name and opens none; "kwin" or
        // "intruder" must have been connected before.
        return QDBusConnection(connection).asyncCall(call);
    }

    // The adapter answers on this very thread, so a blocking wait would keep it from ever doing
    // so; the loop runs its events instead. After 5 seconds it gives up, and reply() is then an
    // invalid message that fails the caller's check.
    static QDBusMessage awaited(const QDBusPendingCall& pending) {
        const QDeadlineTimer deadline(5000);
        while (!pending.isFinished() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pending.reply();
    }

    void expectLoadedRunAndUnloaded(bool plasma5);

    // The id is a string, as the script sends it. The first two flags are on, which the adapter
    // shows as a window that can be maximised and minimised.
    static QVariantList report(const QString& pid, const QString& caption) {
        return {pid, QStringLiteral("org.kde.kate"), caption, true, true, false};
    }

    test::SpawnedServer m_bus;
    QString m_address;
    std::filesystem::path m_template;
    QThread m_kwinThread;
    std::unique_ptr<FakeKWin> m_kwin;
    std::unique_ptr<KWinWindows> m_windows;
};

// Plasma 6 serves the loaded script at the path tried first; Plasma 5 at the second.
void KWinWindowsTest::expectLoadedRunAndUnloaded(bool plasma5) {
    startKWin(plasma5);
    ASSERT_EQ(startWindows(), "");
    const ScriptingLog log = m_kwin->log();
    // The script's name is derived from the adapter's bus name, which differs from run to run, so
    // the expected calls are built from the log.
    const QString plugin = kwinPluginName(log.loader);
    const QString copy = QString::fromStdString((runtimeDir() / (plugin.toStdString() + ".js")).string());
    QStringList expected{QStringLiteral("loadScript %1 %2").arg(copy, plugin),
                         QStringLiteral("run /Scripting/Script7")};
    if (plasma5) {
        // Plasma 5 logs both attempts, the refused one and then this one; on Plasma 6 the first
        // succeeds and no second follows.
        expected << QStringLiteral("run /7");
    }
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(log.scriptText, QStringLiteral("var LOOKOUT = \"%1\";\n").arg(log.loader));

    // Destroying the adapter is what unloads the script. The log read above is a copy and does not
    // change, so it is fetched again below.
    m_windows.reset();
    EXPECT_EQ(m_kwin->log().calls, expected << QStringLiteral("unloadScript ") + plugin);
    EXPECT_EQ(m_kwin->log().loaded, QStringList{});
    EXPECT_FALSE(std::filesystem::exists(copy.toStdString()));
}

TEST_F(KWinWindowsTest, OnPlasma6LoadsAScriptThatNamesItsOwnConnectionRunsItAndUnloadsItAtTheEnd) {
    expectLoadedRunAndUnloaded(false);
}

TEST_F(KWinWindowsTest, OnPlasma5LoadsAScriptThatNamesItsOwnConnectionRunsItAndUnloadsItAtTheEnd) {
    expectLoadedRunAndUnloaded(true);
}

// The copy in the runtime folder says whose the script is: one of a bus name no one has any more is
// taken out of KWin, one of a connection still there is left alone.
TEST_F(KWinWindowsTest, AScriptLeftByALookoutThatDiedIsUnloadedAndALiveOnesIsNot) {
    // Here the "intruder" connection is a bystander: it only has to stay open so that its bus name
    // has an owner.
    QDBusConnection alive = QDBusConnection::connectToBus(m_address, QStringLiteral("intruder"));
    ASSERT_TRUE(alive.isConnected());
    const QString living = kwinPluginName(alive.baseService());
    // Stands for the bus name ":1.9999", which nobody holds on a bus this new.
    const QString dead = QStringLiteral("vexa-keyboard-focus-1-9999");
    // "notes" lacks the prefix of a script name, so its file must be neither looked into nor
    // deleted.
    for (const QString& name : {living, dead, QStringLiteral("notes")}) {
        std::ofstream(runtimeDir() / (name.toStdString() + ".js")) << "// a script\n";
    }
    startKWin(false, {living, dead});
    ASSERT_EQ(startWindows(), "");
    const QStringList calls = m_kwin->log().calls;
    ASSERT_GE(calls.size(), 3);
    // The cleanup comes before the adapter's own load, and the dead script is looked up before it
    // is unloaded.
    EXPECT_EQ(calls.mid(0, 2),
              (QStringList{QStringLiteral("isScriptLoaded ") + dead, QStringLiteral("unloadScript ") + dead}));
    EXPECT_TRUE(calls.at(2).startsWith(QStringLiteral("loadScript ")));
    // The living one's script is not even asked about, so its name may appear in no call at all.
    EXPECT_FALSE(calls.join(QLatin1Char(' ')).contains(living));
    EXPECT_EQ(m_kwin->log().loaded, (QStringList{living, kwinPluginName(m_kwin->log().loader)}));
    EXPECT_FALSE(std::filesystem::exists(runtimeDir() / (dead.toStdString() + ".js")));
    EXPECT_TRUE(std::filesystem::exists(runtimeDir() / (living.toStdString() + ".js")));
    EXPECT_TRUE(std::filesystem::exists(runtimeDir() / "notes.js"));
}

// A second Lookout makes its desktop before it finds the first one running and ends.
TEST_F(KWinWindowsTest, ASecondAdapterThatEndsLeavesTheFirstsScriptLoaded) {
    startKWin();
    ASSERT_EQ(startWindows(), "");
    // Saved now, because the second load replaces the loader in the log.
    const QString first = kwinPluginName(m_kwin->log().loader);
    {
        // Has its own bus name and so its own script name, which is why KWin then holds two. The
        // end of this block destroys it, and only its own script may go.
        KWinWindows second;
        ASSERT_EQ(second.start(m_template, runtimeDir()), "");
        EXPECT_EQ(m_kwin->log().loaded.size(), 2);
    }
    EXPECT_EQ(m_kwin->log().loaded, QStringList{first});
}

TEST_F(KWinWindowsTest, WithoutKWinOnTheBusSaysSo) {
    // The bus runs, but nobody owns org.kde.KWin. m_kwin is null in this test, so the calling
    // helpers cannot be used.
    EXPECT_EQ(startWindows(), "KWin is not on the session bus");
}

TEST_F(KWinWindowsTest, KeepsWhatKWinReportsAndIgnoresEveryoneElse) {
    startKWin();
    ASSERT_EQ(startWindows(), "");
    EXPECT_FALSE(m_windows->foregroundWindow()) << "nothing reported yet";

    // The "kwin" connection owns org.kde.KWin, so its report is accepted. The answer has been
    // awaited, so the window can be read straight away.
    EXPECT_EQ(callWindows(QStringLiteral("kwin"), QStringLiteral("WindowActivated"), report("4242", "notes")).type(),
              QDBusMessage::ReplyMessage);
    const std::optional<ForegroundWindow> reported = m_windows->foregroundWindow();
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->processId, 4242u);
    EXPECT_EQ(reported->appId, "org.kde.kate");
    EXPECT_EQ(reported->title, "notes");

    // Opened under the name that callWindows() looks up below.
    QDBusConnection intruder = QDBusConnection::connectToBus(m_address, QStringLiteral("intruder"));
    ASSERT_TRUE(intruder.isConnected());
    const QDBusMessage refused =
        callWindows(QStringLiteral("intruder"), QStringLiteral("WindowActivated"), report("1", "evil"));
    EXPECT_EQ(refused.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    // The right sender but two arguments instead of six: refused for its form, with another error
    // than the stranger gets.
    const QDBusMessage ill = callWindows(QStringLiteral("kwin"), QStringLiteral("WindowActivated"),
                                         {QStringLiteral("1"), QStringLiteral("x")});
    EXPECT_EQ(ill.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    const std::optional<ForegroundWindow> kept = m_windows->foregroundWindow();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->window, reported->window) << "neither the intruder nor a malformed report counts";
    EXPECT_EQ(kept->title, "notes");
}

TEST_F(KWinWindowsTest, AWindowKeyAnswersTheScriptsOpenCallForTheWindowStillActive) {
    startKWin();
    ASSERT_EQ(startWindows(), "");
    callWindows(QStringLiteral("kwin"), QStringLiteral("WindowActivated"), report("1", "first"));
    // A report carries no window number; the adapter assigns one, so the test has to read it back
    // to address a command.
    const std::uint64_t first = m_windows->focusedWindow()->window;
    callWindows(QStringLiteral("kwin"), QStringLiteral("WindowActivated"), report("2", "second"));
    const std::optional<ForegroundInfo> second = m_windows->focusedWindow();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->style, WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    EXPECT_NE(second->window, first);

    m_windows->sendSysCommand(first, SC_MAXIMIZE);          // meant for a window that is no longer active
    m_windows->sendSysCommand(second->window, SC_MINIMIZE); // before the script asks: kept for its call
    // The answer uses the command up, so the next call finds none waiting and stays open.
    EXPECT_EQ(callWindows(QStringLiteral("kwin"), QStringLiteral("NextCommand")).arguments(),
              QVariantList{QStringLiteral("minimize")});

    // A second call while one is open answers the first with nothing, so the second is open once it has.
    const QDBusPendingCall older = callAsync(QStringLiteral("kwin"), QStringLiteral("NextCommand"));
    // Both calls come from one connection, so the bus delivers them in this order and the second
    // meets the first still open.
    const QDBusPendingCall open = callAsync(QStringLiteral("kwin"), QStringLiteral("NextCommand"));
    EXPECT_EQ(awaited(older).arguments(), QVariantList{QString()});
    // Once the older call is answered the newer one has arrived too, so being unfinished means it
    // is held open, not still under way.
    EXPECT_FALSE(open.isFinished());
    m_windows->sendSysCommand(second->window, SC_MAXIMIZE);
    EXPECT_EQ(awaited(open).arguments(), QVariantList{QStringLiteral("maximize")});
}

} // namespace
} // namespace vexa::platform
