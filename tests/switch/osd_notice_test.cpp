#include "common/messages/notice_block.h"
#include "lookout/osd_notice.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/switch/switch_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace vexa {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The display program's window: keeps each block it is handed.
class DisplayWindow : public MessageTarget {
public:
    LResult handleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == WM_COPYDATA) {
            // For WM_COPYDATA, lParam is the address of a descriptor whose data is valid only
            // while the message is handled, so the bytes are copied out.
            const auto* block = reinterpret_cast<const CopyDataBlock*>(lParam);
            const auto* bytes = static_cast<const std::byte*>(block->lpData);
            received.push_back({wParam, block->dwData, std::vector<std::byte>(bytes, bytes + block->cbData)});
        }
        return 1;
    }

    struct Received {
        WParam from;
        std::uintptr_t identifier;
        std::vector<std::byte> data;
    };
    std::vector<Received> received;
};

class OsdNoticeTest : public ::testing::Test {
protected:
    VirtualLoop loop;
    LocalBus bus{loop};
    test::CallLog log;
    test::LoggingStarter starter{log};
    OsdNotice notice{bus, loop, starter, {"/opt/vexa/bin", "/opt/vexa/lib", "/opt/vexa/share"}};
    DisplayWindow display;
};

TEST_F(OsdNoticeTest, ARunningDisplayGetsTheExactBlockWithoutAStart) {
    bus.createWindow(display, "OSD", "OSDMain");
    notice.ShowOsdText(u"Profile 05  Layer3");
    EXPECT_THAT(log, IsEmpty());
    // The loop is not run first: the block is sent and not posted, so it is here once the call
    // returns.
    ASSERT_EQ(display.received.size(), 1u);
    EXPECT_EQ(display.received[0].from, 0u);
    EXPECT_EQ(display.received[0].identifier, 0u);
    const NoticeBytes expected = makeNoticeBlock(u"Profile 05  Layer3");
    ASSERT_EQ(display.received[0].data.size(), 1044u);
    EXPECT_EQ(std::memcmp(display.received[0].data.data(), expected.data(), expected.size()), 0);
}

TEST_F(OsdNoticeTest, StartsTheDisplayUpToFiveTimesHalfASecondApartThenGivesUp) {
    notice.ShowOsdText(u"Profile 01  Layer1");
    EXPECT_EQ(log, test::CallLog(5, "StartProgram /opt/vexa/lib/OSD"));
    EXPECT_EQ(loop.now(), 2500u);
    EXPECT_THAT(display.received, IsEmpty());
}

TEST_F(OsdNoticeTest, StopsStartingOnceTheDisplayWindowAppears) {
    int starts = 0;
    starter.onStart = [&] {
        // The window appears during the third start, yet that start's wait still runs in full: 3 *
        // 500 = 1500.
        if (++starts == 3) {
            bus.createWindow(display, "OSD", "OSDMain");
        }
    };
    notice.ShowOsdText(u"Profile 02  Layer1");
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(loop.now(), 1500u);
    EXPECT_EQ(display.received.size(), 1u);
}

} // namespace
} // namespace vexa
