/*
 * Checks the fake key hook that dialog tests rely on: keys played on the box are posted through a
 * virtual loop to the window last given to installhook, and only while SetHookStatus is on. The
 * box and the hook its factory makes share that state, so a test switches capture through m_hook
 * and plays keys and reads the outcome through m_box.
 */
#include "platform/keys/virtual_keys.h"
#include "platform/loop/loop_virtual.h"
#include "tests/support/message_window.h"
#include "workbench/editors/key_hook_fake.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vexa {
namespace {

using platform::VK_LSHIFT;
using test::hookKey;
using test::Posted;
using Call = FakeHookBox::Call;

constexpr std::uint8_t VK_F5 = 0x74;

class FakeHookBoxTest : public ::testing::Test {
protected:
    // The order of these members matters: the box needs the loop, and the hook is made by the box.
    // The first call in factory()() gets the factory, the second makes the hook.
    platform::VirtualLoop m_loop;
    FakeHookBox m_box{m_loop};
    std::unique_ptr<KeyHook> m_hook = m_box.factory()();
    test::MessageWindow m_window;
};

TEST_F(FakeHookBoxTest, KeysReachTheInstalledWindowOnlyWhileDelivering) {
    m_hook->installhook(m_window.handle());
    m_box.tap('A');
    m_hook->SetHookStatus(1);
    m_box.press(VK_LSHIFT);
    m_box.release(VK_LSHIFT);
    EXPECT_TRUE(m_window.messages().empty()) << "posted, so delivered when the loop runs";
    m_loop.runUntilIdle();
    m_hook->SetHookStatus(0);
    // B falls where the status is 0. C comes after removehook although the status was set to 1
    // again, so delivery needs both an installed window and the status.
    m_box.tap('B');
    m_hook->SetHookStatus(1);
    m_hook->removehook();
    m_box.tap('C');
    m_loop.runUntilIdle();

    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey(VK_LSHIFT, false), hookKey(VK_LSHIFT, true)}));
    EXPECT_EQ(m_box.calls(), (std::vector<Call>{{"installhook", m_window.handle()},
                                                {"SetHookStatus", 1},
                                                {"SetHookStatus", 0},
                                                {"SetHookStatus", 1},
                                                {"removehook", 0}}));
    EXPECT_EQ(m_box.window(), 0);
}

TEST_F(FakeHookBoxTest, AHeldKeyRepeatsItsPressOnTheVirtualClock) {
    std::vector<std::uint64_t> times;
    m_window.onMessage = [&](const Posted&) { times.push_back(m_loop.now()); };
    m_hook->installhook(m_window.handle());
    m_hook->SetHookStatus(1);
    // The first repeat comes after 100 ms and the next ones 30 ms apart: 100, 130, 160, 190. The
    // one due at 220 is cut off by the release at 200, which leaves five presses and one release.
    m_box.setRepeat(100, 30);
    m_box.hold('A', 200);
    m_loop.runFor(500);

    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('A', false), hookKey('A', false), hookKey('A', false),
                                                        hookKey('A', false), hookKey('A', false), hookKey('A', true)}));
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 100, 130, 160, 190, 200}));
}

TEST_F(FakeHookBoxTest, AnotherKeyEndsTheRepeat) {
    m_hook->installhook(m_window.handle());
    m_hook->SetHookStatus(1);
    m_box.setRepeat(100, 30);
    m_box.hold('A', 1000);
    // By 110 A was pressed at 0 and repeated at 100. F5 stops the repeat due at 130.
    m_loop.runFor(110);
    m_box.tap(VK_F5);
    // The loop now runs to 1110, past the end of the hold at 1000, and still no release of A is
    // expected.
    m_loop.runFor(1000);

    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('A', false), hookKey('A', false), hookKey(VK_F5, false),
                                                        hookKey(VK_F5, true)}));
}

// The last installhook names the window; a handle that names no widget, or a window that is gone before
// its message is delivered, receives nothing.
TEST_F(FakeHookBoxTest, KeysFollowTheLastInstalledWindow) {
    // Held by pointer so that it can be destroyed while a message for it is under way.
    auto second = std::make_unique<test::MessageWindow>();
    m_hook->SetHookStatus(1);
    m_hook->installhook(m_window.handle());
    m_box.tap('A');
    m_hook->installhook(second->handle());
    m_box.tap('B');
    m_loop.runUntilIdle();
    // C is posted to the second window but not yet delivered when that window goes, so delivery
    // must cope with a target that has vanished.
    m_box.tap('C');
    second.reset();
    m_hook->installhook(12345);
    m_box.tap('D');
    m_loop.runUntilIdle();

    EXPECT_EQ(m_window.messages(), (std::vector<Posted>{hookKey('A', false), hookKey('A', true)}));
    // The last handle given was 12345, yet the box reports 0, since that handle names no widget.
    EXPECT_EQ(m_box.window(), 0);
}

} // namespace
} // namespace vexa
