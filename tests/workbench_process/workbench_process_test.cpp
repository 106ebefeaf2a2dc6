#include "common/settings/function_catalogue.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/input/xvfb_server.h"
#include "tests/support/eventually.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"
#include "tests/workbench_process/x11_pointer.h"
#include "workbench/controls/bmp_menu_layout.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/skin_layouts.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa {
namespace {

using namespace platform;
using test::PeerProcess;

constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";
constexpr test::Patience STARTING{std::chrono::milliseconds(60000), std::chrono::milliseconds(50)};

class WorkbenchProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        setenv("VEXA_DEBUG", "1", 1);
        unsetenv("VEXA_SHELL");
        m_bus = std::make_unique<SocketBus>(m_loop);
    }
    void TearDown() override {
        m_bus.reset();
        unsetenv("VEXA_DEBUG");
        TempEnvironment::TearDown();
    }

    static QString program(const char* path) { return QString::fromUtf8(path); }

    WindowHandle waitForBusWindow(const char* title) {
        WindowHandle window = 0;
        test::eventually(
            [&] {
                QCoreApplication::processEvents();
                window = m_bus->findWindow(std::nullopt, title);
                return window != 0;
            },
            STARTING);
        return window;
    }

    std::unique_ptr<SettingsBlock> stored() const {
        const auto reader = Registry::open(userRegistryPath(), Root::CurrentUser, Access::ReadOnly);
        return test::loadImage(*reader);
    }

    QtLoop m_loop;
    std::unique_ptr<SocketBus> m_bus;
};

TEST_F(WorkbenchProcessTest, ASecondStartEndsAtOnceAndSilently) {
    PeerProcess first(program(WORKBENCH_PATH), {}, true);
    ASSERT_FALSE(first.waitForLine([](const QString& line) { return line == "main window painted"; }, 60000).isEmpty());

    PeerProcess second(program(WORKBENCH_PATH), {}, true);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.lines(), QStringList{});

    const WindowHandle window = waitForBusWindow(WORKBENCH_TITLE);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(windowProcess(window), static_cast<std::uint32_t>(first.pid())) << "the first copy runs on";
    EXPECT_TRUE(m_bus->postMessage(window, WM_CLOSE, 0, 0));
    ASSERT_TRUE(first.waitForExit(30000));
    EXPECT_EQ(first.exitCode(), 0);
}

// Lookout starts Workbench from its tray menu; a user gives key 3 "Play/Pause" through the key-function
// menu and its media sub-menu and presses APPLY; the store holds it and Lookout loads it.
TEST_F(WorkbenchProcessTest, AUserGivesAKeyAMenuFunctionAndLookoutLoadsIt) {
    if (!test::XvfbServer::installed()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    test::XvfbServer server;
    ASSERT_EQ(server.start("1280x1024x24"), "");
    setenv("DISPLAY", server.displayName().c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    test::X11Pointer pointer(server.displayName());
    ASSERT_TRUE(pointer.connected());

    PeerProcess lookout(program(LOOKOUT_PATH), {}, true);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto reloads = [&lookout] {
        return std::ranges::count_if(lookout.lines(),
                                     [](const QString& line) { return line.startsWith("SendButtonSetting"); });
    };
    ASSERT_FALSE(
        lookout.waitForLine([](const QString& line) { return line.startsWith("session notifications"); }, 60000)
            .isEmpty());
    const WindowHandle lookoutWindow = m_bus->findWindow(std::nullopt, "VexaLookout");
    ASSERT_NE(lookoutWindow, 0u);
    const auto loadsAtStart = reloads();

    ASSERT_TRUE(m_bus->postMessage(lookoutWindow, WM_COMMAND, ID_TRAY_CONFIG, 0));
    ASSERT_NE(waitForBusWindow(WORKBENCH_TITLE), 0u);
    const std::optional<QRect> main = pointer.waitForWindowAt(QPoint(0, 0));
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->size(), layout::main_window::SIZE);

    const QPoint key = keyRectangles(0)[3].center();
    pointer.clickAt(key);
    const std::optional<QRect> menu = pointer.waitForWindowAt(key);
    ASSERT_TRUE(menu.has_value()) << "the key-function menu opens at the pointer";
    constexpr int MEDIA = 5;
    pointer.moveTo(menu->topLeft() + bmpMenuItemRect(0, MEDIA, menu->size()).center());
    std::optional<QRect> subMenu;
    ASSERT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            for (const QRect& window : pointer.shownWindows()) {
                if (window != *main && window != *menu && window.left() >= menu->right()) {
                    subMenu = window;
                }
            }
            return subMenu.has_value();
        },
        STARTING));
    pointer.clickAt(subMenu->topLeft() + subMenuItemRect(subMenuStyleForPosition(MEDIA), 0).center());
    ASSERT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return pointer.shownWindows() == std::vector<QRect>{*main};
        },
        STARTING))
        << "the choice closes the menus";

    pointer.clickAt(layout::main_window::APPLY.center());
    ASSERT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return stored()->Profiles[0].Buttons[0][3].FunctionCode ==
                   static_cast<std::uint8_t>(FunctionCode::PLAYPAUSE);
        },
        STARTING));
    EXPECT_TRUE(test::eventually(
        [&] {
            lookout.waitForLine([](const QString&) { return false; }, 50);
            return reloads() > loadsAtStart;
        },
        STARTING))
        << "Lookout loads the saved settings";

    // Lookout's end takes Workbench with it.
    EXPECT_TRUE(m_bus->postMessage(lookoutWindow, WM_COMMAND, ID_TRAY_EXIT, 0));
    EXPECT_TRUE(lookout.waitForExit(30000));
    EXPECT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return m_bus->findWindow(std::nullopt, WORKBENCH_TITLE) == 0;
        },
        STARTING));
}

} // namespace
} // namespace vexa
