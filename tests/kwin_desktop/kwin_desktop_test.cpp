// Lookout, the simulated keyboard and two programs' windows on a KWin of the test's own: the automatic
// switch follows the window brought to the front, MAX_WIN maximises the active window, and a key's
// keystrokes are injected as in every Wayland session (recorded here, where there is no /dev/uinput).

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "driver/driver_client.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/device/request_record.h"
#include "tests/kwin_desktop/kwin_session.h"
#include "tests/support/eventually.h"
#include "tests/support/file_lines.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace vexa {
namespace {

using namespace platform;
using test::command;

// The profile that storeSettings() binds to the program; a test has to see another one stored
// before it can prove a switch.
constexpr int BOUND_PROFILE = 3;
constexpr int AUTOSWITCH_PERIOD_MS = 2000;
// After the tick: the notice handed over, the settings saved and read back, under the sanitizers on a
// busy machine.
constexpr int SLACK_MS = 4000;
// Slots 0, 1 and 2 are the keys 21, 24 and 32 of the default keyboard.
constexpr int MAXIMISE_KEY = 21;
constexpr int COPY_KEY = 24;
constexpr int MINIMISE_KEY = 32;
constexpr test::Patience STARTING{std::chrono::milliseconds(30000), std::chrono::milliseconds(50)};

// Each test gets its own KWin, bus, driver, on-screen display and Lookout. The tests learn what
// Lookout does from three places: the lines it prints, the profile it saves in the registry and
// the file of recorded keystrokes.
class KWinDesktopTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        // Skipping leaves SetUp at once, but TearDown still runs, so it must cope with members
        // that were never made.
        if (!test::KWinSession::installed()) {
            GTEST_SKIP() << "kwin_wayland or dbus-daemon is not installed";
        }
        ASSERT_EQ(m_kwin.start(root() / "kwin"), "");
        // The environment is set before the bus and the processes are made, since a child process
        // inherits only what is set when it starts.
        setenv("DBUS_SESSION_BUS_ADDRESS", m_kwin.busAddress().toUtf8().constData(), 1);
        setenv("WAYLAND_DISPLAY", test::KWinSession::SOCKET, 1);
        setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        setenv("VEXA_DEBUG", "1", 1);
        // Keystrokes are written to a file instead of going to an input device, and the copy test
        // counts the lines of that file.
        setenv("VEXA_INPUT", ("record:" + injected().string()).c_str(), 1);
        m_bus = std::make_unique<SocketBus>(m_loop);
        // The settings have to be stored before Lookout starts, so that it begins with the bound
        // program and the three keys.
        storeSettings();
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver", true);
        ASSERT_TRUE(m_driver->serving());
        m_display = std::make_unique<test::PeerProcess>(QString::fromStdString((test::libraryDir() / "OSD").string()),
                                                        QStringList{});
        m_lookout = std::make_unique<test::PeerProcess>(
            QString::fromStdString((test::binaryDir() / "Lookout").string()), QStringList{}, true);
        // Windows opened before this line could be activated without Lookout hearing of it, and
        // the tests count those activations.
        ASSERT_TRUE(lookoutSaw("Lookout: foreground window: KWin, through Lookout's script on the session bus"));
        ASSERT_TRUE(
            test::eventually([this] { return (m_window = m_bus->findWindow(std::nullopt, "VexaLookout")); }, STARTING));
    }

    // Lookout is asked to exit as its tray menu would do it. m_window is still 0 when SetUp ended
    // early, and a test that has ended Lookout itself sets it back to 0; then there is nobody to
    // ask.
    void TearDown() override {
        if (m_window != 0) {
            m_bus->postMessage(m_window, WM_COMMAND, ID_TRAY_EXIT, 0);
            EXPECT_TRUE(m_lookout->waitForExit(15000));
        }
        // The programs go before the bus and the driver they talk to. KWin is still running here:
        // it is a member of the fixture and ends with it.
        m_windows.clear();
        m_lookout.reset();
        m_display.reset();
        m_driver.reset();
        m_bus.reset();
        // Later tests in this process would otherwise look for a session that has ended.
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "VEXA_DEBUG", "VEXA_INPUT"}) {
            unsetenv(name);
        }
        TempEnvironment::TearDown();
    }

    // Binds the profile to APPLE, while the program is started as "apple", so the switch also
    // depends on case being ignored. The first three key slots get maximise, copy and minimise.
    void storeSettings() {
        auto settings = std::make_unique<SettingsBlock>();
        const std::u16string exe = u"APPLE";
        test::bindProgram(*settings, BOUND_PROFILE, exe);
        activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MAX_WIN);
        activeRecord(*settings, 1).FunctionCode = static_cast<std::uint8_t>(FunctionCode::COPY);
        activeRecord(*settings, 2).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MIN_WIN);
        test::saveImage(*settings, *store());
    }

    std::unique_ptr<Registry> store() {
        return Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
    }

    // Opens the registry and loads the settings anew on each call, because the value sought is the
    // one that Lookout, another process, has saved.
    std::uint32_t storedProfile() { return test::loadImage(*store())->ProfileCurrent; }

    // A native Wayland window of a program named `program`, a copy of the test's window program.
    test::PeerProcess& openWindow(const std::string& program, const QString& caption) {
        // The program is known by the name of its executable, hence a copy under the wanted name.
        // copy_file throws if the file is already there, so a test can open each program only
        // once.
        const std::filesystem::path copy = root() / program;
        std::filesystem::copy_file(test::binaryDir() / "kwin_test_window", copy);
        // The platform is switched only while the child starts: the window must be a real Wayland
        // client, while other programs started from here run offscreen.
        qputenv("QT_QPA_PLATFORM", "wayland");
        m_windows.push_back(
            std::make_unique<test::PeerProcess>(QString::fromStdString(copy.string()), QStringList{caption}));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The reference stays valid when more windows are opened, since the vector holds pointers
        // and only these move.
        test::PeerProcess& window = *m_windows.back();
        EXPECT_FALSE(window.waitForLine([](const QString& line) { return line == "shown"; }, 30000).isEmpty());
        return window;
    }

    bool lookoutSaw(const QString& text) {
        return !m_lookout->waitForLine([&](const QString& line) { return line.startsWith(text); }, 30000).isEmpty();
    }

    // The comma ends the number: without it, the text for pid 123 would also match a line for pid
    // 1234.
    static QString activationOf(const test::PeerProcess& window) {
        return QStringLiteral("KWin window activated: pid %1,").arg(window.pid());
    }

    // Counts what has been printed so far without waiting, to give a starting point for
    // lookoutSawActivationOf().
    int activationsOf(const test::PeerProcess& window) const {
        const QStringList lines = m_lookout->lines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(activationOf(window)); }));
    }

    // Whether Lookout heard of `window`'s activation `times` times in all.
    bool lookoutSawActivationOf(const test::PeerProcess& window, int times = 1) {
        // The counter lives across the calls of the predicate, so the wait ends at the line that
        // makes the count equal to `times`, not at the first match.
        int seen = 0;
        return !m_lookout
                    ->waitForLine(
                        [&](const QString& line) { return line.startsWith(activationOf(window)) && ++seen == times; },
                        30000)
                    .isEmpty();
    }

    std::filesystem::path injected() const { return root() / "injected.log"; }

    // The name of the script the running Lookout loaded, from its copy in Lookout's runtime folder.
    QString lookoutsScript() const {
        // The script's name is the file's name without .js, the form in which KWin is asked about
        // it. The result stays empty if Lookout's folder holds no such file.
        QString found;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir() / "vexa")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("vexa-keyboard-focus-") && name.ends_with(".js")) {
                found = QString::fromStdString(entry.path().stem().string());
            }
        }
        return found;
    }

    // Declared first and so destroyed last, after everything that connects to it. The loop
    // likewise stands before the bus, which keeps using it.
    test::KWinSession m_kwin;
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<test::PeerProcess> m_display;
    std::unique_ptr<test::PeerProcess> m_lookout;
    std::vector<std::unique_ptr<test::PeerProcess>> m_windows;
    WindowHandle m_window = 0;
};

TEST_F(KWinDesktopTest, ABoundProgramBroughtToTheFrontSwitchesWithinOneTimerPeriod) {
    openWindow("apple", QStringLiteral("apple window"));
    // The second window comes to the front and leaves apple behind it, so activating apple later
    // is a real change of the active window.
    const test::PeerProcess& banana = openWindow("banana", QStringLiteral("banana window"));
    ASSERT_TRUE(lookoutSawActivationOf(banana)) << m_lookout->standardError().toStdString();
    // If the bound profile were already stored, the wait below would succeed without any switch.
    ASSERT_NE(storedProfile(), static_cast<std::uint32_t>(BOUND_PROFILE));

    ASSERT_TRUE(m_kwin.activate(root() / "kwin", QStringLiteral("apple window")));
    QElapsedTimer elapsed;
    elapsed.start();
    // The change may come just after a tick and then waits nearly a whole period: 2000 ms for the
    // timer and 4000 ms of slack give 6000 ms.
    const QDeadlineTimer deadline(AUTOSWITCH_PERIOD_MS + SLACK_MS);
    while (storedProfile() != BOUND_PROFILE && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(storedProfile(), static_cast<std::uint32_t>(BOUND_PROFILE)) << m_lookout->standardError().toStdString();
    EXPECT_LE(elapsed.elapsed(), AUTOSWITCH_PERIOD_MS + SLACK_MS);
}

// A Wayland client is not told that it was minimised; KWin then activates the window below it.
TEST_F(KWinDesktopTest, WindowKeysMaximiseAndMinimiseTheActiveWindowAndKeystrokesAreInjected) {
    const test::PeerProcess& apple = openWindow("apple", QStringLiteral("apple window"));
    test::PeerProcess& banana = openWindow("banana", QStringLiteral("banana window"));
    ASSERT_TRUE(lookoutSawActivationOf(banana)) << m_lookout->standardError().toStdString();
    // Until Lookout has told the driver which keys it wants, a tap would be typed by the keyboard
    // itself and no function would run. The key 32 in the mask shows that this has happened.
    ASSERT_TRUE(test::eventually([] { return command("mask").find("32") != std::string::npos; }, STARTING));

    // A window that started maximised would make the next check pass without the key having done
    // anything.
    ASSERT_FALSE(banana.lines().contains(QStringLiteral("maximized")));
    command("tap " + std::to_string(MAXIMISE_KEY));
    EXPECT_FALSE(banana.waitForLine([](const QString& line) { return line == "maximized"; }, 15000).isEmpty());

    // Apple was already active once when it opened, so its activations are counted before the key
    // is tapped: with one so far, the test waits for the second.
    const int appleActivations = activationsOf(apple);
    command("tap " + std::to_string(MINIMISE_KEY));
    EXPECT_TRUE(lookoutSawActivationOf(apple, appleActivations + 1)) << "banana minimised";

    // Pressing Ctrl and C and releasing both makes four key events, so at least four lines are
    // expected. The file is read again and again because the injection happens in another process
    // after the tap.
    command("tap " + std::to_string(COPY_KEY));
    EXPECT_TRUE(test::eventually([this] { return test::linesOf(injected()).size() >= 4; }))
        << "Ctrl+C pressed and released";
}

// Termination by signal must take the same orderly way out as the tray's exit command, or the
// script would stay behind in KWin.
TEST_F(KWinDesktopTest, LookoutUnloadsItsScriptWhenTerminated) {
    const QString script = lookoutsScript();
    ASSERT_FALSE(script.isEmpty());
    // Shows that the name is right and the script is there; otherwise the check after the exit
    // would pass for any wrong name.
    ASSERT_TRUE(m_kwin.scriptLoaded(script));
    ASSERT_EQ(::kill(static_cast<pid_t>(m_lookout->pid()), SIGTERM), 0);
    EXPECT_TRUE(m_lookout->waitForExit(15000));
    // Lookout has ended, so TearDown must not send it the exit command and wait again.
    m_window = 0;
    EXPECT_FALSE(m_kwin.scriptLoaded(script));
    EXPECT_TRUE(m_lookout->lines().contains(QStringLiteral("tray icon deleted"))) << "it ended in order";
}

// "Lookout 1" opens Workbench through the Lookout already running and ends: the running one keeps its script.
TEST_F(KWinDesktopTest, ASecondLookoutThatEndsAtOnceLeavesTheFirstsScript) {
    const QString script = lookoutsScript();
    // This process is local to the test and has ended by the time the script is checked, so
    // whatever it does on its way out has already been done.
    test::PeerProcess second(QString::fromStdString((test::binaryDir() / "Lookout").string()), {});
    EXPECT_TRUE(second.waitForExit(30000));
    EXPECT_TRUE(m_kwin.scriptLoaded(script));
    // The same name must still be found in the runtime folder: the second process has neither
    // removed the first one's copy nor put its own in its place.
    EXPECT_EQ(lookoutsScript(), script);
}

} // namespace
} // namespace vexa
