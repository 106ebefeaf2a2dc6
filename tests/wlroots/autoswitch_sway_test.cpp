/*
 * Runs the real Lookout and OSD against a headless sway with two terminals and checks that
 * focusing the terminal bound to a profile changes the stored current profile. SetUp picks the
 * adapter under test through environment variables, so it must run before Lookout starts. The
 * outcome is read from the registry file; the bus serves to find the programs' windows and to post
 * the message after which both should exit. Lookout's standard error then shows which adapter did
 * the work.
 */
#include "common/settings/settings_block.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"
#include "tests/wlroots/sway_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

namespace vexa {
namespace {

using namespace platform;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int BOUND_PROFILE = 3;
constexpr int AUTOSWITCH_PERIOD_MS = 2000;
// After the tick: the notice handed over, the 5 MB image saved and read back, under the sanitizers on a
// busy machine.
constexpr int SLACK_MS = 4000;

struct Backend {
    const char* setting; // VEXA_DESKTOP
    const char* chosen;  // what Lookout says serves the foreground window
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its setting
// instead of dumping the struct's bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.setting;
}

// The real Lookout on a headless sway, its foreground window served by the adapter VEXA_DESKTOP forces:
// a terminal of the program bound to a profile comes to the front.
class AutoSwitchOnSwayTest : public test::TempEnvironment, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        if (const std::string missing = test::SwayServer::missing(); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(m_sway.start(), "");
        m_alpha = m_sway.startTerminal("alphaterm", "Alpha window");
        m_beta = m_sway.startTerminal("betaterm", "Beta window");
        // Both terminals must be known to sway first, since a focus command whose criteria match
        // no window changes nothing.
        ASSERT_TRUE(m_sway.waitForAppId("alphaterm") && m_sway.waitForAppId("betaterm")) << m_sway.tree();
        // The unbound program starts in front, so that the switch seen later follows from the
        // focus change in the test.
        m_sway.message({"[app_id=betaterm] focus"});
        setenv("WAYLAND_DISPLAY", m_sway.waylandDisplay().c_str(), 1);
        setenv("SWAYSOCK", m_sway.ipcSocket().c_str(), 1);
        setenv("VEXA_DESKTOP", GetParam().setting, 1);
        setenv("VEXA_DEBUG", "1", 1);
        // Without the device, input is recorded to a file in the test's folder; the test accepts
        // either of the two input lines.
        if (!std::filesystem::exists("/dev/uinput")) {
            setenv("VEXA_INPUT", ("record:" + (root() / "input.log").string()).c_str(), 1);
        }
        m_loop = std::make_unique<QtLoop>();
        m_bus = std::make_unique<SocketBus>(*m_loop);
    }

    void TearDown() override {
        // TearDown also runs after a skip or a failed start, when the terminals may still be null.
        for (QProcess* terminal : {m_alpha.get(), m_beta.get()}) {
            if (terminal != nullptr) {
                terminal->kill();
                terminal->waitForFinished();
            }
        }
        m_bus.reset();
        m_loop.reset();
        for (const char* variable : {"WAYLAND_DISPLAY", "SWAYSOCK", "VEXA_DESKTOP", "VEXA_DEBUG", "VEXA_INPUT"}) {
            unsetenv(variable);
        }
        TempEnvironment::TearDown();
    }

    std::unique_ptr<Registry> store() {
        return Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
    }

    void bind(const std::u16string& exe) {
        auto settings = std::make_unique<SettingsBlock>();
        test::bindProgram(*settings, BOUND_PROFILE, exe);
        test::saveImage(*settings, *store());
    }

    // Opens the registry and loads the image anew at each call, so polling it sees what Lookout
    // has written since.
    std::uint32_t storedProfile() { return test::loadImage(*store())->ProfileCurrent; }

    // Polls for up to 20 seconds and returns 0 on timeout, which the callers test for.
    WindowHandle waitForWindow(const std::string& title) {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (const WindowHandle window = m_bus->findWindow(std::nullopt, title)) {
                return window;
            }
            // Gives this thread's Qt events a turn; sleeping alone would hold them up.
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    test::SwayServer m_sway;
    std::unique_ptr<QProcess> m_alpha;
    std::unique_ptr<QProcess> m_beta;
    std::unique_ptr<QtLoop> m_loop;
    std::unique_ptr<SocketBus> m_bus;
};

TEST_P(AutoSwitchOnSwayTest, ABoundProgramBroughtToTheFrontSwitchesWithinOneTimerPeriod) {
    bind(u"alphaterm");
    test::PeerProcess display(QString::fromStdString((test::libraryDir() / "OSD").string()), {});
    ASSERT_NE(waitForWindow("OSDMain"), 0u) << display.standardError().toStdString();
    test::PeerProcess lookout(QString::fromStdString((test::binaryDir() / "Lookout").string()), {});
    const WindowHandle lookoutWindow = waitForWindow("VexaLookout");
    ASSERT_NE(lookoutWindow, 0u) << lookout.standardError().toStdString();
    // Guards the premise: if the stored profile were already 3, the wait below would end at once
    // and prove nothing.
    EXPECT_NE(storedProfile(), static_cast<std::uint32_t>(BOUND_PROFILE)) << "another program was in front";

    m_sway.message({"[app_id=alphaterm] focus"});
    QElapsedTimer elapsed;
    elapsed.start();
    const QDeadlineTimer deadline(AUTOSWITCH_PERIOD_MS + SLACK_MS);
    // Ends as soon as profile 3 is stored, or after 2000 + 4000 = 6000 ms.
    while (storedProfile() != BOUND_PROFILE && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(storedProfile(), static_cast<std::uint32_t>(BOUND_PROFILE)) << lookout.standardError().toStdString();
    EXPECT_LE(elapsed.elapsed(), AUTOSWITCH_PERIOD_MS + SLACK_MS);

    // Only Lookout gets this message, yet OSD is expected to exit too, so the waits also check
    // that the display ends along with it.
    m_bus->postMessage(lookoutWindow, 0x0111, 0x6001, 0);
    EXPECT_TRUE(lookout.waitForExit(15000));
    EXPECT_TRUE(display.waitForExit(15000));
    const std::string said = lookout.standardError().toStdString();
    // The forced adapter must be named for both roles, so falling back to another fails the test
    // even if the profile switched.
    EXPECT_THAT(said, HasSubstr(std::string("foreground window: ") + GetParam().chosen));
    EXPECT_THAT(said, HasSubstr(std::string("window commands: ") + GetParam().chosen));
    // Key functions reach Wayland programs through uinput (recorded where the machine has none), never XTest.
    EXPECT_THAT(said, testing::AnyOf(HasSubstr("input: virtual keyboard and mouse through /dev/uinput"),
                                     HasSubstr("input: recording to")));
    EXPECT_THAT(said, Not(HasSubstr("XTest")));
}

INSTANTIATE_TEST_SUITE_P(Adapters, AutoSwitchOnSwayTest,
                         ::testing::Values(Backend{"sway", "sway IPC"},
                                           Backend{"wlroots", "wlroots foreign-toplevel protocol"}),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             // GoogleTest allows only letters, digits and underscores here, which
                             // rules out the `chosen` texts with their spaces. The std::string
                             // makes this compare characters, not pointers.
                             return std::string(info.param.setting) == "sway" ? "SwayIpc" : "ForeignToplevel";
                         });

} // namespace
} // namespace vexa
