#include "common/settings/settings_block.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/input/x11_desktop.h"
#include "tests/input/xvfb_server.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace vexa {
namespace {

using namespace platform;

// Counts from 0, so the display shows this profile as "Profile 04".
constexpr int BOUND_PROFILE = 3;
constexpr int AUTOSWITCH_PERIOD_MS = 2000;
// After the tick: the notice handed over, the 5 MB image saved and read back, under the sanitizers on a
// busy machine.
constexpr int SLACK_MS = 4000;

// Lookout on a private X server: a window of a program bound to a profile comes to the front.
class AutoSwitchOnDesktopTest : public test::TempEnvironment {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    // The pointers may then be empty, and resetting an empty one does nothing.
    void SetUp() override {
        TempEnvironment::SetUp();
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        const std::string failure = m_xvfb.start();
        ASSERT_EQ(failure, "");
        // Set before any program is started, so that the programs can inherit it.
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        setenv("VEXA_DEBUG", "1", 1);
        m_desktop = std::make_unique<test::X11Desktop>(m_xvfb.displayName());
        ASSERT_TRUE(m_desktop->connected());
        m_loop = std::make_unique<QtLoop>();
        m_bus = std::make_unique<SocketBus>(*m_loop);
    }

    void TearDown() override {
        m_desktop.reset();
        // The bus was built on the loop and has to go before it.
        m_bus.reset();
        m_loop.reset();
        unsetenv("DISPLAY");
        unsetenv("VEXA_DEBUG");
        TempEnvironment::TearDown();
    }

    // Opens the store anew on each call, so that a read sees what the Lookout process has written
    // in the meantime.
    std::unique_ptr<Registry> store() {
        return Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
    }

    void bind(const std::u16string& exe) {
        auto settings = std::make_unique<SettingsBlock>();
        test::bindProgram(*settings, BOUND_PROFILE, exe);
        test::saveImage(*settings, *store());
    }

    std::uint32_t storedProfile() { return test::loadImage(*store())->ProfileCurrent; }

    // Polls every 20 ms for up to 20 seconds and returns 0 when no window with the title turns up.
    // The events have to be processed between the tries, as the bus runs on the Qt loop.
    WindowHandle waitForWindow(const std::string& title) {
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (const WindowHandle window = m_bus->findWindow(std::nullopt, title)) {
                return window;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    test::XvfbServer m_xvfb;
    std::unique_ptr<test::X11Desktop> m_desktop;
    std::unique_ptr<QtLoop> m_loop;
    std::unique_ptr<SocketBus> m_bus;
};

TEST_F(AutoSwitchOnDesktopTest, ABoundProgramInFrontSwitchesWithinOneTimerPeriod) {
    bind(u"SLEEP");
    test::PeerProcess display(QString::fromStdString((test::libraryDir() / "OSD").string()), {});
    ASSERT_NE(waitForWindow("OSDMain"), 0u) << display.standardError().toStdString();
    test::PeerProcess lookout(QString::fromStdString((test::binaryDir() / "Lookout").string()), {});
    const WindowHandle lookoutWindow = waitForWindow("VexaLookout");
    ASSERT_NE(lookoutWindow, 0u) << lookout.standardError().toStdString();

    test::PeerProcess bound("sleep", {"60"});
    m_desktop->activateWindowOf(bound.pid());
    QElapsedTimer elapsed;
    elapsed.start();
    const QDeadlineTimer deadline(AUTOSWITCH_PERIOD_MS + SLACK_MS);
    while (storedProfile() != BOUND_PROFILE && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(storedProfile(), static_cast<std::uint32_t>(BOUND_PROFILE)) << lookout.standardError().toStdString();
    EXPECT_LE(elapsed.elapsed(), AUTOSWITCH_PERIOD_MS + SLACK_MS);

    // The exit entry ends Lookout, which closes the display program on its way out.
    m_bus->postMessage(lookoutWindow, 0x0111, 0x6001, 0);
    EXPECT_TRUE(lookout.waitForExit(15000));
    EXPECT_TRUE(display.waitForExit(15000));
    EXPECT_EQ(display.standardError().count("OSD notice: Profile 04  Layer1"), 1)
        << display.standardError().toStdString();
}

} // namespace
} // namespace vexa
