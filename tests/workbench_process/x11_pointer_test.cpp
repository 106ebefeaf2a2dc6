// The synthetic pointer the desktop tests click with: a click lands where the pointer was when it was
// made, even when the pointer moves on at once, as it does when a test clicks one button and then another.

#include "tests/input/xvfb_server.h"
#include "tests/support/eventually.h"
#include "tests/workbench_process/x11_pointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
// Xlib defines None, Bool and Status as macros, so it comes last.
#include <X11/Xlib.h>

namespace vexa::test {
namespace {

class X11PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::installed()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_EQ(m_xvfb.start("400x200x24"), "");
        m_watcher = XOpenDisplay(m_xvfb.displayName().c_str());
        ASSERT_NE(m_watcher, nullptr);
        m_left = pressTarget(0);
        m_right = pressTarget(200);
        XSync(m_watcher, False);
    }

    void TearDown() override {
        if (m_watcher != nullptr) {
            XCloseDisplay(m_watcher);
        }
    }

    // A window of half the screen that hears button presses.
    Window pressTarget(int x) {
        const Window window = XCreateSimpleWindow(m_watcher, DefaultRootWindow(m_watcher), x, 0, 200, 200, 0, 0, 0);
        XSelectInput(m_watcher, window, ButtonPressMask);
        XMapWindow(m_watcher, window);
        return window;
    }

    // The windows the presses went to, in order, once `count` have come or the wait is over.
    std::vector<Window> pressedWindows(std::size_t count) {
        std::vector<Window> pressed;
        eventually([&] {
            while (XPending(m_watcher) > 0) {
                XEvent event{};
                XNextEvent(m_watcher, &event);
                if (event.type == ButtonPress) {
                    pressed.push_back(event.xbutton.window);
                }
            }
            return pressed.size() >= count;
        });
        return pressed;
    }

    XvfbServer m_xvfb;
    Display* m_watcher = nullptr;
    Window m_left = 0;
    Window m_right = 0;
};

TEST_F(X11PointerTest, AClickLandsWhereThePointerWasThoughThePointerMovesOnAtOnce) {
    constexpr std::size_t CLICKS = 200;
    X11Pointer pointer(m_xvfb.displayName());
    ASSERT_TRUE(pointer.connected());
    for (std::size_t click = 0; click < CLICKS; ++click) {
        pointer.clickAt(QPoint(100, 100));
        pointer.moveTo(QPoint(300, 100));
    }
    const std::vector<Window> pressed = pressedWindows(CLICKS);
    EXPECT_EQ(std::ranges::count(pressed, m_left), CLICKS)
        << std::ranges::count(pressed, m_right) << " of " << pressed.size() << " presses went where it moved on to";
}

} // namespace
} // namespace vexa::test
