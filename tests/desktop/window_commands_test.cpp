// The desktop's window commands against a private X server, with the test as the window manager: what the
// focused window allows, and the requests maximise and minimise send to the root window.

#include "platform/desktop/desktop.h"
#include "tests/input/xvfb_server.h"
#include "tests/lookout_desktop/fake_window_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vexa::platform {
namespace {

using namespace std::chrono_literals;

constexpr char MAXIMIZE_HORZ[] = "_NET_WM_ACTION_MAXIMIZE_HORZ";
constexpr char MAXIMIZE_VERT[] = "_NET_WM_ACTION_MAXIMIZE_VERT";
constexpr char MINIMIZE[] = "_NET_WM_ACTION_MINIMIZE";

// A display that is named but cannot be reached leaves the window keys without effect, and says so once
// instead of failing silently on every key.
TEST(WindowCommandsWithoutServerTest, AnUnreachableDisplayIsToldOnce) {
    // DISPLAY is set before the desktop is created, and capturing starts only after that, so the
    // captured text is what the two calls below print and nothing from the construction.
    setenv("DISPLAY", "unix:4093", 1);
    const std::unique_ptr<Desktop> foreground = createSystemDesktop();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(foreground->GetForegroundWindow());
    EXPECT_FALSE(foreground->GetForegroundWindow());
    const std::string said = ::testing::internal::GetCapturedStderr();
    unsetenv("DISPLAY");
    const std::string line = "maximise and minimise do nothing: the X display cannot be reached";
    // The second search starts one character after the first hit, so it finds only a repetition.
    // If the line was never printed, first is npos, first + 1 wraps to 0, and only the first
    // expectation fails.
    const std::size_t first = said.find(line);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << said;
}

class WindowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        // start() answers with a text that is empty on success, so a failure shows its reason in
        // the assertion.
        ASSERT_EQ(m_xvfb.start(), "");
        setenv("DISPLAY", m_xvfb.displayName().c_str(), 1);
        m_manager = std::make_unique<test::FakeWindowManager>(m_xvfb.displayName());
        ASSERT_TRUE(m_manager->running());
        m_foreground = createSystemDesktop();
    }
    // GoogleTest runs this even when SetUp skipped or stopped half way, and resetting an empty
    // pointer does nothing. The desktop and the manager go before the server, which is a member
    // and is destroyed only after this method.
    void TearDown() override {
        m_foreground.reset();
        m_manager.reset();
        unsetenv("DISPLAY");
    }

    test::XvfbServer m_xvfb;
    std::unique_ptr<test::FakeWindowManager> m_manager;
    std::unique_ptr<Desktop> m_foreground;
};

TEST_F(WindowCommandsTest, StyleHasTheBoxesOfTheActionsTheWindowManagerAllows) {
    struct Case {
        const char* name;
        std::vector<std::string> allowed;
        std::string type;
        std::uint32_t style;
        bool isDesktop;
    };
    // A maximise box needs both directions: the window that has only MAXIMIZE_HORZ gets no
    // WS_MAXIMIZEBOX, while MINIMIZE alone is enough for WS_MINIMIZEBOX. The desktop background
    // keeps the style its actions give it and is told apart by isDesktop alone.
    const std::vector<Case> cases{
        {"an ordinary window", {MAXIMIZE_HORZ, MAXIMIZE_VERT, MINIMIZE}, "", WS_MAXIMIZEBOX | WS_MINIMIZEBOX, false},
        {"a dialog that can only be minimised", {MINIMIZE}, "_NET_WM_WINDOW_TYPE_DIALOG", WS_MINIMIZEBOX, false},
        {"a window that grows only sideways", {MAXIMIZE_HORZ, MINIMIZE}, "", WS_MINIMIZEBOX, false},
        {"a window the manager lets do nothing", {}, "", 0, false},
        {"the desktop background", {MAXIMIZE_HORZ, MAXIMIZE_VERT}, "_NET_WM_WINDOW_TYPE_DESKTOP", WS_MAXIMIZEBOX, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The windows of earlier cases stay in place, so each case also checks that the answer
        // follows the newly activated window.
        const unsigned long window = m_manager->addWindow(testCase.allowed, testCase.type);
        m_manager->activate(window);
        const std::optional<ForegroundInfo> info = m_foreground->GetForegroundWindow();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->window, window);
        EXPECT_EQ(info->style, testCase.style);
        EXPECT_EQ(info->isDesktop, testCase.isDesktop);
    }
}

TEST_F(WindowCommandsTest, NoForegroundWindowWithoutAnActiveOneOrWhenItIsGone) {
    EXPECT_FALSE(m_foreground->GetForegroundWindow().has_value()) << "nothing announced yet";
    const unsigned long window = m_manager->addWindow({MINIMIZE});
    m_manager->activate(window);
    // The window was active when it was destroyed, so this differs from the check above, where no
    // window had been named at all.
    m_manager->destroy(window);
    EXPECT_FALSE(m_foreground->GetForegroundWindow().has_value());
}

TEST_F(WindowCommandsTest, MaximiseAndMinimiseAskTheWindowManager) {
    const unsigned long window = m_manager->addWindow({MAXIMIZE_HORZ, MAXIMIZE_VERT, MINIMIZE});
    const std::string id = std::to_string(window);
    // Both directions travel in one _NET_WM_STATE message, whose leading 1 is the add action and
    // not a toggle, so asking twice would not undo the maximising. Minimising uses the older
    // WM_CHANGE_STATE message.
    m_foreground->SendSysCommand(window, SC_MAXIMIZE);
    m_foreground->SendSysCommand(window, SC_MINIMIZE);
    // IconicState is 3.
    EXPECT_EQ(
        m_manager->requests(500ms),
        (std::vector<std::string>{id + " _NET_WM_STATE 1 _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ 1",
                                  id + " WM_CHANGE_STATE 3"}));
    // Nothing is expected here, so the wait has to run its time to show that no message came. An
    // empty list also means that the call above already took out the first two requests.
    m_foreground->SendSysCommand(window, 0xF120);
    EXPECT_TRUE(m_manager->requests(200ms).empty()) << "restore is no command of the keys";
}

} // namespace
} // namespace vexa::platform
