// Lookout and the simulated keyboard as programs on a private X server, with the test as window manager
// and as the user at the keyboard: the quick-switch hot key typed through XTest, and the window keys,
// which may only ask for what the window manager allows the focused window.

#include "common/settings/function_catalogue.h"
#include "common/settings/program_settings.h"
#include "driver/driver_client.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/device/request_record.h"
#include "tests/input/xvfb_server.h"
#include "tests/lookout_desktop/fake_window_manager.h"
#include "tests/support/eventually.h"
#include "tests/support/file_lines.h"
#include "tests/support/macro_record.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Xlib's macros clash with names of Qt and GoogleTest: it comes last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vexa {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using test::command;
using test::eventually;
using test::linesOf;

// Slots 0 and 1 are the keys 21 and 24 of the default keyboard.
constexpr int MAXIMISE_KEY = 21;
constexpr int MINIMISE_KEY = 24;

class LookoutDesktopProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_EQ(m_xvfb.start(), "");
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        setenv("VEXA_DEBUG", "1", 1);
        setenv("VEXA_INPUT", ("record:" + injected().string()).c_str(), 1);
        m_manager = std::make_unique<test::FakeWindowManager>(m_xvfb.displayName());
        ASSERT_TRUE(m_manager->running());
        m_keyboard = XOpenDisplay(m_xvfb.displayName().c_str());
        ASSERT_NE(m_keyboard, nullptr);
        m_bus = std::make_unique<SocketBus>(m_loop);

        auto settings = std::make_unique<SettingsBlock>();
        activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MAX_WIN);
        activeRecord(*settings, 1).FunctionCode = static_cast<std::uint8_t>(FunctionCode::MIN_WIN);
        test::saveImage(*settings, *Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser,
                                                   Access::ReadWrite));
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver", true);
        ASSERT_TRUE(m_driver->serving());
        m_lookout = std::make_unique<test::PeerProcess>(
            QString::fromStdString((test::binaryDir() / "Lookout").string()), QStringList{}, true);
        ASSERT_TRUE(lookoutSaw("session notifications registered"));
        ASSERT_TRUE(lookoutSaw("hot key registered: custom 0, code 0 0 0"));
        m_window = m_bus->findWindow(std::nullopt, "VexaLookout");
        ASSERT_NE(m_window, 0u);
        ASSERT_TRUE(eventually([] { return command("mask") == "21 24\n"; }));
    }

    void TearDown() override {
        exitLookout();
        m_lookout.reset();
        m_driver.reset();
        m_bus.reset();
        if (m_keyboard != nullptr) {
            XCloseDisplay(m_keyboard);
        }
        m_manager.reset();
        unsetenv("DISPLAY");
        unsetenv("VEXA_DEBUG");
        unsetenv("VEXA_INPUT");
        TempEnvironment::TearDown();
    }

    // Afterwards every line Lookout wrote has been read.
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

    // Shift+Esc as a person types it.
    void typeShiftEscape() {
        const KeyCode shift = XKeysymToKeycode(m_keyboard, XK_Shift_L);
        const KeyCode escape = XKeysymToKeycode(m_keyboard, XK_Escape);
        XTestFakeKeyEvent(m_keyboard, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_keyboard, escape, True, CurrentTime);
        XTestFakeKeyEvent(m_keyboard, escape, False, CurrentTime);
        XTestFakeKeyEvent(m_keyboard, shift, False, CurrentTime);
        XSync(m_keyboard, False);
    }

    // Lookout handles the driver's words one after another: once this one shows, every earlier one is done.
    void waitUntilLookoutCaughtUp() {
        ASSERT_NE(command("word 0xFF97").find("reported"), std::string::npos);
        ASSERT_TRUE(lookoutSaw("ProcessMouseEvent GetData:FF97"));
    }

    std::filesystem::path injected() const { return root() / "injected.log"; }

    test::XvfbServer m_xvfb;
    std::unique_ptr<test::FakeWindowManager> m_manager;
    Display* m_keyboard = nullptr;
    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<test::PeerProcess> m_lookout;
    WindowHandle m_window = 0;
};

TEST_F(LookoutDesktopProcessTest, ShiftEscapeTypedOnTheDesktopTurnsTheKeyFunctionsOffAndOn) {
    typeShiftEscape();
    EXPECT_TRUE(lookoutSaw("OnHotKey"));
    EXPECT_TRUE(lookoutSaw("SwitchMode"));
    EXPECT_TRUE(eventually([] { return command("mask") == "no key is marked\n"; })) << command("mask");

    typeShiftEscape();
    EXPECT_TRUE(eventually([] { return command("mask") == "21 24\n"; })) << command("mask");
    exitLookout();
    EXPECT_EQ(m_lookout->lines().count("OnHotKey"), 2);
    EXPECT_EQ(m_lookout->lines().count("SwitchMode"), 1) << "the second press only marks the keys again";
}

// Shift+Esc typed while a toggle macro repeats is handled when the play in progress ends; turning the key
// functions off stops the macro there.
TEST_F(LookoutDesktopProcessTest, ShiftEscapeDuringAToggleMacroStopsItAfterThePlayInProgress) {
    {
        const auto registry =
            Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
        ProgramSettings settings(*registry);
        settings.LoadSettings();
        test::assignMacro(activeRecord(settings.image(), 2), REPEAT_TOGGLE, {{'A', 0}, {'A', 1}});
        settings.SaveSettings();
    }
    m_bus->postMessage(m_window, UM_RELOAD_SETTINGS, 7, 0);
    ASSERT_TRUE(eventually([] { return command("mask") == "21 24 32\n"; }));

    command("tap 32");
    ASSERT_TRUE(eventually([&] { return linesOf(injected()).size() >= 4; })) << "two plays";
    typeShiftEscape();
    const std::size_t typed = linesOf(injected()).size();
    ASSERT_TRUE(lookoutSaw("SwitchMode"));
    const std::size_t stopped = linesOf(injected()).size();
    // The rest of the play in progress and, should the server pass the keys on late, one more play.
    EXPECT_LE(stopped, typed + 4);
    exitLookout(); // a second and more, in which a macro still running would play again
    EXPECT_EQ(linesOf(injected()).size(), stopped) << "no play after the hot key";
}

TEST_F(LookoutDesktopProcessTest, WindowKeysAskTheWindowManagerOnlyForWhatTheFocusedWindowAllows) {
    const unsigned long dialog = m_manager->addWindow({}, "_NET_WM_WINDOW_TYPE_DIALOG");
    const unsigned long editor = m_manager->addWindow(
        {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_MINIMIZE"});

    m_manager->activate(dialog);
    command("tap " + std::to_string(MAXIMISE_KEY));
    command("tap " + std::to_string(MINIMISE_KEY));
    waitUntilLookoutCaughtUp();
    EXPECT_EQ(m_manager->requests(300ms), std::vector<std::string>{}) << "the dialog allows neither";

    m_manager->activate(editor);
    command("tap " + std::to_string(MAXIMISE_KEY));
    command("tap " + std::to_string(MINIMISE_KEY));
    waitUntilLookoutCaughtUp();
    const std::string id = std::to_string(editor);
    EXPECT_EQ(
        m_manager->requests(300ms),
        (std::vector<std::string>{id + " _NET_WM_STATE 1 _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ 1",
                                  id + " WM_CHANGE_STATE 3"}));
}

} // namespace
} // namespace vexa
