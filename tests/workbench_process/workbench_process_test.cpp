// The real Workbench as a user starts it: a second copy ends at once, and under a private Xvfb a key given a
// menu function works on the simulated keyboard.

#include "common/messages/program_messages.h"
#include "common/settings/function_catalogue.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/bus/peer_process.h"
#include "tests/device/request_record.h"
#include "tests/support/eventually.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"
#include "tests/workbench_process/workbench_desktop.h"
#include "workbench/controls/skin_layouts.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa {
namespace {

using namespace platform;
using test::PeerProcess;

constexpr char WORKBENCH_TITLE[] = "Vexa Workbench";
using test::STARTING;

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

// Lookout starts Workbench from its tray menu; a user gives key 3 "Copy" through the key-function menu and
// its office sub-menu and presses APPLY; the store holds it, Lookout loads it, and the key types Ctrl+C.
class WorkbenchMenuTest : public test::WorkbenchDesktopTest {};

TEST_F(WorkbenchMenuTest, AUserGivesAKeyAMenuFunctionAndLookoutCarriesItOut) {
    constexpr int SLOT = 3;
    ASSERT_NO_FATAL_FAILURE(openWorkbench());
    ASSERT_NO_FATAL_FAILURE(pickSubMenuFunction(SLOT, MenuGroup::OFFICE, FunctionCode::COPY));
    ASSERT_NO_FATAL_FAILURE(applyAndWaitForLookout(SLOT));
    EXPECT_EQ(stored()->Profiles[0].Buttons[0][SLOT].FunctionCode, static_cast<std::uint8_t>(FunctionCode::COPY));

    const std::vector<test::InjectedLine> typed = tapAndWaitForInjected(SLOT, 4);
    std::vector<std::string> texts;
    std::ranges::transform(typed, std::back_inserter(texts), &test::InjectedLine::text);
    // A chord's keys go out as key taps do: scan code 0, the extended flag, and the key-up flag on release.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"key 0x11 0x00 1", "key 0x43 0x00 1", "key 0x43 0x00 3", "key 0x11 0x00 3"}));
}

// A profile key makes Lookout switch to layer 3 and save that; LAYER 1 and APPLY in Workbench afterwards
// reach the store, and the driver marks the keys of layer 1 again.
TEST_F(WorkbenchMenuTest, ALayerChosenAfterLookoutsSwitchIsSavedAndReachesTheKeyboard) {
    constexpr int SLOT = 3;
    const int code = test::keyCodeOfSlot(SLOT);
    {
        auto settings = std::make_unique<SettingsBlock>();
        ButtonRecord& key = settings->Profiles[0].Buttons[0][SLOT];
        key.FunctionCode = static_cast<std::uint8_t>(FunctionCode::PROFILE);
        key.TargetProfile = 0;
        key.TargetLayer = 2;
        const auto store =
            Registry::open(configHome() / "vexa" / "registry.sqlite3", Root::CurrentUser, Access::ReadWrite);
        ASSERT_TRUE(test::saveImage(*settings, *store).saved);
    }
    ASSERT_TRUE(m_bus->postMessage(m_lookoutWindow, UM_RELOAD_SETTINGS, 7, 0));
    ASSERT_TRUE(test::eventually([code] { return test::marked(code); }, STARTING)) << test::command("mask");
    ASSERT_NO_FATAL_FAILURE(openWorkbench());
    const QRect layer3 = layout::main_window::LAYER[2].translated(m_main.topLeft());
    const QByteArray unselected = paintedPixels(layer3);

    test::command("tap " + std::to_string(code));
    ASSERT_TRUE(test::eventually([this] { return stored()->Profiles[0].Keymap == 2; }, STARTING));
    ASSERT_TRUE(test::eventually([&] { return m_pointer->pixels(layer3) != unselected; }, STARTING))
        << "Workbench shows layer 3";
    EXPECT_FALSE(test::marked(code)) << "layer 3 gives the key nothing";

    // A click that comes before the button has seen the pointer arrive is not taken by it.
    const QRect layer1 = layout::main_window::LAYER[0].translated(m_main.topLeft());
    ASSERT_TRUE(clickWhenLit(layer1.center(), layer1));
    ASSERT_NO_FATAL_FAILURE(applyAndWaitForLookout(SLOT));
    EXPECT_EQ(stored()->Profiles[0].Keymap, 0u);
}

} // namespace
} // namespace vexa
