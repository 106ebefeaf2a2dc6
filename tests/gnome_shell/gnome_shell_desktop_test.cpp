// Lookout on a GNOME Shell of the test's own, headless and Wayland only: the foreground program comes from
// our Shell extension, the window keys ask the extension, and key functions are injected as in every
// Wayland session (recorded here, where there is no /dev/uinput).

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "driver/driver_client.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/device/request_record.h"
#include "tests/gnome_shell/gnome_shell_session.h"
#include "tests/support/eventually.h"
#include "tests/support/file_lines.h"
#include "tests/support/macro_record.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QElapsedTimer>
#include <QLibraryInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace vexa {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using test::command;
using test::eventually;
using test::linesOf;

constexpr int BOUND_PROFILE = 3;
constexpr int AUTOSWITCH_PERIOD_MS = 2000;
// After the tick: the notice handed over, the image saved and read back, under the sanitizers on a busy
// machine.
constexpr int SLACK_MS = 4000;
// Slots 0, 1 and 2 are the keys 21, 24 and 32 of the default keyboard.
constexpr int MAXIMISE_KEY = 21;
constexpr int MINIMISE_KEY = 24;
constexpr int MACRO_KEY = 32;

bool waylandWindowsWork() {
    const std::filesystem::path plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    return std::filesystem::exists(plugins / "platforms" / "libqwayland-generic.so");
}

class GnomeShellDesktopTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (const std::optional<std::string> missing = test::GnomeShellSession::missing()) {
            GTEST_SKIP() << *missing;
        }
        if (!waylandWindowsWork()) {
            GTEST_SKIP() << "Qt's Wayland platform is not installed (tools/install-deps.sh installs qt6-wayland)";
        }
        const std::string failure = m_shell.start(root(), runtimeDir());
        ASSERT_EQ(failure, "");
        // What a GNOME session on Wayland gives its programs.
        setenv("WAYLAND_DISPLAY", test::GnomeShellSession::waylandDisplay().toStdString().c_str(), 1);
        setenv("XDG_SESSION_TYPE", "wayland", 1);
        setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", m_shell.sessionBusAddress().toStdString().c_str(), 1);
        setenv("VEXA_DEBUG", "1", 1);
        setenv("VEXA_INPUT", ("record:" + injected().string()).c_str(), 1);
        m_bus = std::make_unique<SocketBus>(m_loop);
    }

    void TearDown() override {
        exitLookout();
        m_windows.clear();
        m_lookout.reset();
        m_driver.reset();
        m_bus.reset();
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                                 "DBUS_SESSION_BUS_ADDRESS", "VEXA_DEBUG", "VEXA_INPUT"}) {
            unsetenv(name);
        }
        TempEnvironment::TearDown();
    }

    std::unique_ptr<Registry> store() {
        return Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
    }

    std::uint32_t storedProfile() { return test::loadImage(*store())->ProfileCurrent; }

    void startLookout() {
        m_lookout = std::make_unique<test::PeerProcess>(
            QString::fromStdString((test::binaryDir() / "Lookout").string()), QStringList{}, true);
        ASSERT_TRUE(lookoutSaw("Lookout: foreground window: GNOME Shell extension on the session bus"))
            << m_lookout->lines().join('\n').toStdString();
        ASSERT_TRUE(lookoutSaw("Lookout: window commands: GNOME Shell extension on the session bus"));
        ASSERT_TRUE(eventually([&] {
            m_window = m_bus->findWindow(std::nullopt, "VexaLookout");
            return m_window != 0;
        }));
    }

    void exitLookout() {
        if (m_window != 0) {
            m_bus->postMessage(m_window, WM_COMMAND, ID_TRAY_EXIT, 0);
            EXPECT_TRUE(m_lookout->waitForExit(15000));
            m_window = 0;
        }
    }

    bool lookoutSaw(const QString& text) {
        return !m_lookout->waitForLine([&](const QString& line) { return line == text; }, 15000).isEmpty();
    }

    // A native Wayland window of a program named `program` (a copy of the test's window program), which
    // takes the focus when it appears, as the shell gives it to new windows.
    test::PeerProcess& openWindow(const std::string& program) {
        const std::filesystem::path copy = root() / program;
        std::filesystem::copy_file(test::binaryDir() / "state_window", copy);
        setenv("QT_QPA_PLATFORM", "wayland", 1);
        auto& window = *m_windows.emplace_back(std::make_unique<test::PeerProcess>(
            QString::fromStdString(copy.string()),
            QStringList{QString::fromStdString(program), QString::fromStdString("test." + program)}, true));
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        EXPECT_NE(window.waitForLine([](const QString& line) { return line == "shown"; }, 20000), "")
            << window.lines().join('\n').toStdString();
        EXPECT_TRUE(eventually([&] { return focusedProcess() == static_cast<std::uint32_t>(window.pid()); }, {20s}))
            << "the shell gives the new window the focus";
        return window;
    }

    std::uint32_t focusedProcess() {
        const std::optional<test::ShellFocus> focus = m_shell.focused();
        return focus ? focus->processId : 0;
    }

    std::filesystem::path injected() const { return root() / "injected.log"; }

    test::GnomeShellSession m_shell;
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<test::PeerProcess> m_lookout;
    std::vector<std::unique_ptr<test::PeerProcess>> m_windows;
    WindowHandle m_window = 0;
};

TEST_F(GnomeShellDesktopTest, TheProgramInFrontSwitchesToItsProfileWithinOneTimerPeriod) {
    auto settings = std::make_unique<SettingsBlock>();
    const std::u16string bound = u"beta";
    test::bindProgram(*settings, BOUND_PROFILE, bound);
    test::saveImage(*settings, *store());
    startLookout();

    openWindow("alpha");
    ASSERT_EQ(storedProfile(), 0u) << "no profile is bound to alpha";
    QElapsedTimer elapsed;
    openWindow("beta");
    elapsed.start();
    EXPECT_TRUE(eventually([&] { return storedProfile() == BOUND_PROFILE; },
                           {std::chrono::milliseconds(AUTOSWITCH_PERIOD_MS + SLACK_MS)}))
        << m_lookout->lines().join('\n').toStdString();
    EXPECT_LE(elapsed.elapsed(), AUTOSWITCH_PERIOD_MS + SLACK_MS);
}

TEST_F(GnomeShellDesktopTest, WindowKeysMaximiseAndMinimiseTheFocusedWindowAndKeysAreInjected) {
    auto settings = std::make_unique<SettingsBlock>();
    activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MAX_WIN);
    activeRecord(*settings, 1).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MIN_WIN);
    test::assignMacro(activeRecord(*settings, 2), REPEAT_COUNT, {{'A', 0}, {'A', 1}});
    test::saveImage(*settings, *store());
    m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver", true);
    ASSERT_TRUE(m_driver->serving());
    startLookout();
    ASSERT_TRUE(eventually([] { return command("mask") == "21 24 32\n"; })) << command("mask");

    test::PeerProcess& behind = openWindow("alpha");
    test::PeerProcess& front = openWindow("beta");
    command("tap " + std::to_string(MAXIMISE_KEY));
    EXPECT_NE(front.waitForLine([](const QString& line) { return line == "maximized"; }, 15000), "")
        << front.lines().join('\n').toStdString();
    EXPECT_EQ(behind.lines().count("maximized"), 0) << "only the focused window";

    command("tap " + std::to_string(MINIMISE_KEY));
    EXPECT_TRUE(eventually([&] { return focusedProcess() == static_cast<std::uint32_t>(behind.pid()); }, {15s}))
        << "the minimised window gives the focus to the one behind it";

    command("tap " + std::to_string(MACRO_KEY));
    EXPECT_TRUE(eventually([&] { return linesOf(injected()).size() >= 2; })) << "the macro's key, down and up";
}

} // namespace
} // namespace vexa
