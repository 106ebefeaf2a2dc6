/*
 * Tests the bus that works within one process, driven by a virtual loop so that posts and timers
 * run when the test says so. Windows are created on recording targets, messages are posted or sent
 * to them, and the recorded entries show what arrived and in which order. Finding, the life of
 * handles and the size limit of copied data are covered as well.
 */
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/loop/recording_target.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace vexa::platform {
namespace {

using test::RecordingTarget;

class LocalBusTest : public ::testing::Test {
protected:
    // Declared first because the bus and the targets are built on it and must be destroyed before
    // it.
    VirtualLoop loop;
    LocalBus bus{loop};
    RecordingTarget lookout{loop};
    RecordingTarget workbench{loop};
};

TEST_F(LocalBusTest, FindsByTitleByClassOrByBoth) {
    const WindowHandle first = bus.createWindow(lookout, "CCorvidMon", "VexaLookout");
    const WindowHandle second = bus.createWindow(workbench, "Dialog", "Workbench");
    // The last three cases fix the edges: titles are compared with regard to case, an empty title
    // is not a wildcard, and a search without any condition gives the first window created.
    const struct {
        std::optional<std::string> className;
        std::optional<std::string> title;
        WindowHandle expected;
    } cases[] = {
        {std::nullopt, "VexaLookout", first}, {std::nullopt, "Workbench", second}, {"Dialog", std::nullopt, second},
        {"CCorvidMon", "VexaLookout", first}, {"Dialog", "VexaLookout", 0},        {std::nullopt, "vexalookout", 0},
        {std::nullopt, "", 0},                {std::nullopt, std::nullopt, first},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(bus.findWindow(testCase.className, testCase.title), testCase.expected)
            << testCase.className.value_or("(any)") << " / " << testCase.title.value_or("(any)");
    }
}

TEST_F(LocalBusTest, PostIsQueuedAndSendIsADirectCall) {
    const WindowHandle window = bus.createWindow(lookout, "C", "T");
    EXPECT_TRUE(bus.postMessage(window, 0x601, 7, 0));
    EXPECT_TRUE(lookout.entries.empty());
    // The send overtakes the post made before it, which waits until the loop runs.
    bus.sendMessage(window, 0x602, 1, 0);
    ASSERT_EQ(lookout.entries.size(), 1u);
    EXPECT_EQ(lookout.entries[0].message, 0x602u);
    loop.runUntilIdle();
    ASSERT_EQ(lookout.entries.size(), 2u);
    EXPECT_EQ(lookout.entries[1].message, 0x601u);
}

TEST_F(LocalBusTest, AWindowThatIsGoneReceivesNothingAndItsHandleIsNeverReused) {
    std::set<WindowHandle> handles;
    const WindowHandle window = bus.createWindow(lookout, "C", "T");
    handles.insert(window);
    // Due after 10 of the 100 that the loop runs below, so it would show up in the entries if it
    // outlived the window.
    loop.SetTimer(&lookout, 1, 10);
    EXPECT_TRUE(bus.postMessage(window, 0x601, 7, 0));
    bus.destroyWindow(window);
    loop.runFor(100);
    EXPECT_TRUE(lookout.entries.empty()) << "queued posts and timers go with the window";
    EXPECT_FALSE(bus.postMessage(window, 0x601, 7, 0));
    EXPECT_EQ(bus.sendMessage(window, 0x601, 7, 0), 0);
    EXPECT_EQ(bus.findWindow(std::nullopt, "T"), 0u);
    for (int index = 0; index < 100; ++index) {
        const WindowHandle next = bus.createWindow(lookout, "C", "T");
        // Inserting fails if a handle was seen before, the very first one included.
        EXPECT_TRUE(handles.insert(next).second);
        bus.destroyWindow(next);
    }
    // The process can be read from the handle even though its window is gone.
    EXPECT_EQ(windowProcess(window), static_cast<std::uint32_t>(getpid()));
}

// Copies the sender's block into its own fields, so the test can compare them after the call has
// returned.
class CopyDataTarget : public MessageTarget {
public:
    LResult handleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message != WM_COPYDATA) {
            return 0;
        }
        const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
        from = wParam;
        identifier = block->dwData;
        const auto* bytes = static_cast<const std::byte*>(block->lpData);
        data.assign(bytes, bytes + block->cbData);
        return 1;
    }
    WindowHandle from = 0;
    std::uintptr_t identifier = 0;
    std::vector<std::byte> data;
};

TEST_F(LocalBusTest, CopyDataHandsOverIdentifierSenderAndBytesUpToTheBound) {
    CopyDataTarget target;
    const WindowHandle window = bus.createWindow(target, "C", "OSDMain");
    std::vector<std::byte> block(COPYDATA_MAX_BYTES, std::byte{0x5A});
    EXPECT_EQ(bus.sendCopyData(window, 77, 3, block), 1);
    EXPECT_EQ(target.from, 77u);
    EXPECT_EQ(target.identifier, 3u);
    EXPECT_EQ(target.data, block);
    // One byte above the limit. The new identifier 4 would replace the 3 if the block got through.
    block.push_back(std::byte{0});
    EXPECT_EQ(bus.sendCopyData(window, 77, 4, block), 0);
    EXPECT_EQ(target.identifier, 3u) << "an oversized block never reaches the window";
}

} // namespace
} // namespace vexa::platform
