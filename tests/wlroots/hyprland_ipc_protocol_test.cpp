/*
 * Feeds the Hyprland protocol helpers fixed strings, with no socket involved: JSON replies become
 * windows, event lines are sorted into those that call for a new query and those that do not, raw
 * bytes become lines, and an instance signature becomes a socket folder. Only LineReader keeps
 * state between calls, so the order of steps matters in its test alone.
 */
#include "platform/desktop/hyprland_ipc_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::platform {
namespace {

TEST(HyprlandReplies, TheActiveWindowGivesAddressProcessClassAndTitle) {
    // The address is read as hexadecimal and becomes the window value, so "0x1" gives 1. A pid of
    // -1 becomes process 0, `fullscreen` may be a boolean or a number, and without that field it
    // counts as false.
    const struct {
        const char* name;
        std::string reply;
        std::optional<HyprlandWindow> expected;
    } cases[] = {
        {"a window", R"({"address":"0x55d0c0a1b2c0","pid":4242,"class":"firefox","title":"Start","fullscreen":false})",
         HyprlandWindow{{0x55d0c0a1b2c0, 4242, "firefox", "Start"}, false}},
        {"a maximised window in a release that counts modes",
         R"({"address":"0x1","pid":7,"class":"foot","title":"","fullscreen":1})",
         HyprlandWindow{{1, 7, "foot", ""}, true}},
        {"a window without a process", R"({"address":"0x2","pid":-1,"class":"x","title":"t"})",
         HyprlandWindow{{2, 0, "x", "t"}, false}},
        {"no window has the focus", "{}", std::nullopt},
        {"an address that is no number", R"({"address":"here","pid":7})", std::nullopt},
        {"not JSON", "unknown request", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HyprlandWindow> active = activeWindowOfReply(c.reply);
        // Stops the test on a mismatch, so that c.expected is never read while empty below.
        ASSERT_EQ(active.has_value(), c.expected.has_value());
        if (active) {
            EXPECT_EQ(active->window.window, c.expected->window.window);
            EXPECT_EQ(active->window.processId, c.expected->window.processId);
            EXPECT_EQ(active->window.appId, c.expected->window.appId);
            EXPECT_EQ(active->window.title, c.expected->window.title);
            EXPECT_EQ(active->fullscreen, c.expected->fullscreen);
        }
    }
}

TEST(HyprlandEvents, FocusAndClosingAskForTheActiveWindowAnew) {
    EXPECT_TRUE(changesActiveWindow("activewindow>>foot,~ , title, with commas"));
    EXPECT_TRUE(changesActiveWindow("activewindowv2>>55d0c0a1b2c0"));
    EXPECT_TRUE(changesActiveWindow("closewindow>>55d0c0a1b2c0"));
    EXPECT_FALSE(changesActiveWindow("workspace>>2"));
    EXPECT_FALSE(changesActiveWindow("openwindow>>55d0,2,foot,t"));
    // The event name has to match from the start of the line, not just somewhere in it.
    EXPECT_FALSE(changesActiveWindow("xactivewindow>>foot,t"));
}

TEST(HyprlandEvents, LinesComeOutWholeAndAnEndlessLineIsDropped) {
    LineReader reader;
    reader.append("activewindow>>a,");
    EXPECT_TRUE(reader.takeLines().empty());
    // Completes the first line, brings a second one whole and leaves "close" waiting for the next
    // append.
    reader.append("b\nworkspace>>1\nclose");
    EXPECT_EQ(reader.takeLines(), (std::vector<std::string>{"activewindow>>a,b", "workspace>>1"}));
    reader.append("window>>1\n");
    EXPECT_EQ(reader.takeLines(), (std::vector<std::string>{"closewindow>>1"}));

    // 102400 bytes without a newline are more than the reader will hold for one line.
    reader.append(std::string(100 * 1024, 'x'));
    EXPECT_TRUE(reader.takeLines().empty());
    // The text up to the newline still belongs to the dropped line and goes with it; reading
    // resumes with the line after.
    reader.append("still the same line\nactivewindowv2>>7\n");
    EXPECT_EQ(reader.takeLines(), (std::vector<std::string>{"activewindowv2>>7"}));
}

TEST(HyprlandSockets, TheInstanceFolderIsFoundAndASignatureMayNotLeaveIt) {
    EXPECT_EQ(hyprlandSocketFolder("/run/user/1000", "abc_1_2", true), "/run/user/1000/hypr/abc_1_2");
    EXPECT_EQ(hyprlandSocketFolder("/run/user/1000", "abc_1_2", false), "/tmp/hypr/abc_1_2");
    // Without a runtime directory the folder falls back to /tmp even though the flag is true.
    EXPECT_EQ(hyprlandSocketFolder("", "abc", true), "/tmp/hypr/abc");
    for (const char* signature : {"", ".", "..", "../../etc", "a/b"}) {
        EXPECT_EQ(hyprlandSocketFolder("/run/user/1000", signature, true), "") << signature;
    }
}

} // namespace
} // namespace vexa::platform
