/*
 * Runs the ports made by createForeignToplevelPorts against a FakeToplevelCompositor and checks
 * what they report and what they ask for. Toplevels are described before the ports are created, so
 * the first state is read at once, while later changes are awaited with deliveredUntil, which
 * keeps the Qt event loop turning. The compositor serves from its own thread and logs the requests
 * it gets, and the window-command test compares that log with the commands it gave.
 */
#include "platform/desktop/window_commands.h"
#include "platform/desktop/wlroots_ports.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"
#include "tests/wlroots/fake_toplevel_compositor.h"

#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa::platform {
namespace {

using ::testing::HasSubstr;

// Processes Qt events before each look at the condition, so that changes the ports deliver through
// the event loop can show. Returns false when the condition has not held by the time `eventually`
// gives up.
bool deliveredUntil(const std::function<bool()>& condition) {
    return test::eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

class ForeignToplevelTest : public test::TempEnvironment {};

TEST_F(ForeignToplevelTest, TheActivatedToplevelIsTheForegroundWindowByAppIdAndTitle) {
    test::FakeToplevelCompositor compositor;
    ASSERT_FALSE(compositor.socketName().empty());
    const int editor = compositor.addToplevel("org.example.Editor", "notes.txt", true);
    // 0x07 is a control character and 0xff can never occur in UTF-8, so this one title needs both
    // kinds of cleaning.
    const int viewer = compositor.addToplevel("viewer", "picture\x07\xff.png", false);
    CompositorPorts ports = createForeignToplevelPorts(compositor.socketName());
    ASSERT_TRUE(ports.foreground) << ports.failure;

    // No events are processed before this call: the ports have to know the active toplevel by the
    // time they are returned.
    std::optional<ForegroundWindow> front = ports.foreground->foregroundWindow();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->appId, "org.example.Editor");
    EXPECT_EQ(front->title, "notes.txt");
    EXPECT_EQ(front->processId, 0u);

    compositor.activate(viewer);
    EXPECT_TRUE(deliveredUntil([&] {
        front = ports.foreground->foregroundWindow();
        return front && front->appId == "viewer";
    }));
    // 0x07 is dropped, and 0xff becomes U+FFFD, which is ef bf bd in UTF-8.
    EXPECT_EQ(front->title, "picture\xef\xbf\xbd.png") << "made valid UTF-8 without control characters";

    compositor.close(viewer);
    EXPECT_TRUE(deliveredUntil([&] { return !ports.foreground->foregroundWindow(); }));
    // The editor is still open, yet closing the viewer did not bring it to the front; that takes
    // an activation.
    compositor.activate(editor);
    EXPECT_TRUE(deliveredUntil([&] { return ports.foreground->foregroundWindow().has_value(); }));
}

TEST_F(ForeignToplevelTest, TheWindowKeysAskTheCompositorToMaximiseOrMinimiseTheActiveToplevel) {
    test::FakeToplevelCompositor compositor;
    const int first = compositor.addToplevel("first", "", true);
    const int second = compositor.addToplevel("second", "", false);
    CompositorPorts ports = createForeignToplevelPorts(compositor.socketName());
    ASSERT_TRUE(ports.windowCommands) << ports.failure;
    const std::optional<ForegroundInfo> before = ports.windowCommands->GetForegroundWindow();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->style, WS_MAXIMIZEBOX | WS_MINIMIZEBOX);

    compositor.activate(second);
    std::optional<ForegroundInfo> active;
    ASSERT_TRUE(deliveredUntil([&] {
        active = ports.windowCommands->GetForegroundWindow();
        return active && active->window != before->window;
    }));
    ports.windowCommands->SendSysCommand(active->window, SC_MAXIMIZE);
    ports.windowCommands->SendSysCommand(active->window, SC_MINIMIZE);
    // This window is the first toplevel, active no longer, so the command must leave no entry in
    // the log.
    ports.windowCommands->SendSysCommand(before->window, SC_MAXIMIZE);
    // The log uses the numbers given by addToplevel, so a request made on the wrong handle would
    // show here.
    const std::vector<std::string> expected{"set_maximized " + std::to_string(second),
                                            "set_minimized " + std::to_string(second)};
    EXPECT_TRUE(test::eventually([&] { return compositor.requests() == expected; }))
        << "no request for the window " << first << " no longer in front";
}

TEST_F(ForeignToplevelTest, ADisplayWithoutTheManagerOrNoDisplayIsRefusedAtStart) {
    test::FakeToplevelCompositor withoutManager(0);
    EXPECT_THAT(createForeignToplevelPorts(withoutManager.socketName()).failure,
                HasSubstr("does not offer zwlr_foreign_toplevel_manager_v1"));
    EXPECT_THAT(createForeignToplevelPorts("").failure, HasSubstr("WAYLAND_DISPLAY is not set"));
    EXPECT_THAT(createForeignToplevelPorts("wayland-absent").failure, HasSubstr("cannot connect"));
}

TEST_F(ForeignToplevelTest, AnOlderManagerIsTakenAtItsOwnVersion) {
    test::FakeToplevelCompositor compositor(2);
    compositor.addToplevel("older", "t", true);
    const CompositorPorts ports = createForeignToplevelPorts(compositor.socketName());
    ASSERT_TRUE(ports.foreground) << ports.failure;
    // The empty default turns a missing window into a plain mismatch with "older" instead of
    // reading an empty optional.
    EXPECT_EQ(ports.foreground->foregroundWindow().value_or(ForegroundWindow{}).appId, "older");
}

} // namespace
} // namespace vexa::platform
