/*
 * Checks the table that holds hot key registrations, and the fake desktop through which tests play
 * key presses, session changes and process lists. The table tests look at return values and at the
 * entries left behind. The fixture installs a handler that collects each delivered hot key, so a
 * test can compare both the content and the number of deliveries. Receivers are plain numbers
 * here, so no window has to exist.
 */
#include "platform/desktop/desktop_fake.h"
#include "platform/desktop/hot_key_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexa::platform {
namespace {

constexpr HotKeyReceiver MAIN_WINDOW = 0x1234;
constexpr HotKeyReceiver OTHER_WINDOW = 0x5678;
constexpr int HOTKEY_SWITCH = 0x9009;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_Q = 0x51;

TEST(HotKeyTable, RejectsMalformedRegistrations) {
    struct Case {
        const char* name;
        unsigned modifiers;
        unsigned virtualKey;
        bool accepted;
    };
    // The refused key codes sit at different limits. 0xFF still fits a byte but is refused, and
    // 0x11B is 0x1B with one higher bit set, so a table that cut the code down to a byte would
    // take it for Escape.
    const Case cases[] = {
        {"Shift+Esc", MOD_SHIFT, VK_ESCAPE, true},
        {"all four modifiers", MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN, VK_Q, true},
        {"no modifier", 0, VK_Q, true},
        {"key code 0 names no key", MOD_CONTROL | MOD_ALT, 0, false},
        {"key code beyond the last virtual key", MOD_SHIFT, 0xFF, false},
        {"key code beyond a byte", MOD_SHIFT, 0x11B, false},
        {"unknown modifier bit", MOD_SHIFT | 0x10, VK_ESCAPE, false},
        {"no-repeat flag of other systems", MOD_SHIFT | 0x4000, VK_ESCAPE, false},
    };
    for (const Case& c : cases) {
        // Each case needs a table of its own: all use the same receiver and id, so an entry
        // accepted earlier would make the next one fail for the wrong reason.
        HotKeyTable table;
        EXPECT_EQ(table.add({MAIN_WINDOW, HOTKEY_SWITCH, c.modifiers, c.virtualKey}), c.accepted) << c.name;
        EXPECT_EQ(table.registrations().size(), c.accepted ? 1u : 0u) << c.name;
    }
}

TEST(HotKeyTable, AnIdAndACombinationAreHeldOnceUntilRemoved) {
    HotKeyTable table;
    ASSERT_TRUE(table.add({MAIN_WINDOW, HOTKEY_SWITCH, MOD_SHIFT, VK_ESCAPE}));
    // Each refused attempt repeats one half of the held entry: first the receiver and id with a
    // new combination, then the combination with a new owner. The last attempt shares only the id,
    // which is no conflict.
    EXPECT_FALSE(table.add({MAIN_WINDOW, HOTKEY_SWITCH, MOD_CONTROL, VK_Q})) << "same receiver and id";
    EXPECT_FALSE(table.add({OTHER_WINDOW, 1, MOD_SHIFT, VK_ESCAPE})) << "same combination";
    EXPECT_TRUE(table.add({OTHER_WINDOW, HOTKEY_SWITCH, MOD_CONTROL, VK_Q})) << "same id, other receiver";

    EXPECT_FALSE(table.remove(MAIN_WINDOW, 1));
    const auto removed = table.remove(MAIN_WINDOW, HOTKEY_SWITCH);
    ASSERT_TRUE(removed);
    // Removal hands back the whole registration, so the caller learns which combination has become
    // free.
    EXPECT_EQ(*removed, (HotKeyEvent{MAIN_WINDOW, HOTKEY_SWITCH, MOD_SHIFT, VK_ESCAPE}));
    EXPECT_FALSE(table.remove(MAIN_WINDOW, HOTKEY_SWITCH)) << "removed twice";
    EXPECT_TRUE(table.add({OTHER_WINDOW, 1, MOD_SHIFT, VK_ESCAPE})) << "combination free again";
    EXPECT_EQ(table.find(MOD_SHIFT, VK_ESCAPE)->receiver, OTHER_WINDOW);
    // Shift+Escape is registered at this point, so a lookup that only tested whether the
    // registered bits are present would match here too.
    EXPECT_FALSE(table.find(MOD_SHIFT | MOD_CONTROL, VK_ESCAPE)) << "modifiers must match exactly";
}

class FakeDesktopTest : public ::testing::Test {
protected:
    FakeDesktopTest() {
        // The members are constructed before this body runs, so the vector exists by the time a
        // handler that appends to it is installed.
        m_desktop.setHotKeyHandler([this](const HotKeyEvent& event) { m_hotKeys.push_back(event); });
    }

    FakeDesktop m_desktop;
    std::vector<HotKeyEvent> m_hotKeys;
};

TEST_F(FakeDesktopTest, PressOfARegisteredCombinationReachesItsReceiverWithItsId) {
    ASSERT_TRUE(m_desktop.RegisterHotKey(MAIN_WINDOW, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q));
    // Control alone is one modifier short of the registered pair. The comparison with a
    // one-element list below also proves that this press delivered nothing.
    EXPECT_FALSE(m_desktop.pressHotKey(MOD_CONTROL, VK_Q));
    EXPECT_TRUE(m_desktop.pressHotKey(MOD_CONTROL | MOD_ALT, VK_Q));
    EXPECT_EQ(m_hotKeys, (std::vector<HotKeyEvent>{{MAIN_WINDOW, HOTKEY_SWITCH, MOD_CONTROL | MOD_ALT, VK_Q}}));

    ASSERT_TRUE(m_desktop.UnregisterHotKey(MAIN_WINDOW, HOTKEY_SWITCH));
    EXPECT_FALSE(m_desktop.pressHotKey(MOD_CONTROL | MOD_ALT, VK_Q));
    EXPECT_EQ(m_hotKeys.size(), 1u);
    EXPECT_TRUE(m_desktop.hotKeys().empty());
}

TEST_F(FakeDesktopTest, CombinationOwnedByAnotherProgramCannotBeRegistered) {
    // The claim covers one exact combination: Shift+Escape is taken, while Shift+Control+Escape
    // can still be registered.
    m_desktop.claimElsewhere(MOD_SHIFT, VK_ESCAPE);
    EXPECT_FALSE(m_desktop.RegisterHotKey(MAIN_WINDOW, HOTKEY_SWITCH, MOD_SHIFT, VK_ESCAPE));
    EXPECT_TRUE(m_desktop.RegisterHotKey(MAIN_WINDOW, HOTKEY_SWITCH, MOD_SHIFT | MOD_CONTROL, VK_ESCAPE));
}

TEST_F(FakeDesktopTest, SessionEventsReachOnlyARegisteredHandler) {
    std::vector<int> events;
    EXPECT_FALSE(m_desktop.sendSessionEvent(WTS_SESSION_LOCK));
    m_desktop.setSessionHandler([&](int event) { events.push_back(event); });
    EXPECT_TRUE(m_desktop.sendSessionEvent(WTS_SESSION_LOCK));
    EXPECT_TRUE(m_desktop.sendSessionEvent(WTS_SESSION_UNLOCK));
    // An empty function takes the handler away. Sending then reports false, and the list keeps its
    // two earlier events.
    m_desktop.setSessionHandler({});
    EXPECT_FALSE(m_desktop.sessionWatched());
    EXPECT_FALSE(m_desktop.sendSessionEvent(WTS_CONSOLE_DISCONNECT));
    EXPECT_EQ(events, (std::vector<int>{WTS_SESSION_LOCK, WTS_SESSION_UNLOCK}));
}

TEST_F(FakeDesktopTest, ProcessNamesComeFromTheProcessList) {
    m_desktop.setProcesses({{10, "game.exe"}, {11, "editor"}});
    EXPECT_EQ(m_desktop.executableName(10), "game.exe");
    EXPECT_FALSE(m_desktop.executableName(12)) << "a process that ended";
    EXPECT_EQ(m_desktop.processSnapshot().size(), 2u);
    // Only the call of processSnapshot counts; the two name lookups before it leave the number at
    // 1.
    EXPECT_EQ(m_desktop.snapshotCount(), 1);
}

} // namespace
} // namespace vexa::platform
