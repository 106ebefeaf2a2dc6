/*
 * Runs the built OSD program as a separate process and checks over the socket bus which notices it
 * takes, that a second start gives way, and that it exits on WM_CLOSE. The fixture supplies the
 * loop and the bus, waitForDisplay finds the program's window, and the program's standard error
 * shows which notices it took. A test has to close the display before it waits for the process to
 * end.
 */
#include "common/messages/notice_block.h"
#include "lookout/osd_notice.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "tests/bus/peer_process.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace vexa {
namespace {

using namespace platform;

QString osdProgram() {
    return QString::fromStdString((test::libraryDir() / "OSD").string());
}

// Starts the display program as Lookout would, but keeps it as a child so the test can read what it says.
class ChildStarter : public ProgramStarter {
public:
    void StartProgram(const std::filesystem::path& program) override {
        ++starts;
        children.push_back(
            std::make_unique<test::PeerProcess>(QString::fromStdString(program.string()), QStringList{}));
    }
    int starts = 0;
    std::vector<std::unique_ptr<test::PeerProcess>> children;
};

class OsdProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        // Set before a program is started, because a child process gets its environment at its
        // start.
        setenv("VEXA_DEBUG", "1", 1);
        loop = std::make_unique<QtLoop>();
        bus = std::make_unique<SocketBus>(*loop);
    }
    void TearDown() override {
        unsetenv("VEXA_DEBUG");
        // The bus was built on the loop, so it goes first.
        bus.reset();
        loop.reset();
        TempEnvironment::TearDown();
    }

    // Polls for up to 15 s and returns 0 when no window appears, so callers check the handle
    // before they use it. Handling events between the polls lets the Qt loop under the bus do its
    // work.
    WindowHandle waitForDisplay() {
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (const WindowHandle window = bus->findWindow(std::nullopt, "OSDMain")) {
                return window;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // Returns the display's own answer, which is 1 for a notice taken and 0 for a block turned
    // down.
    LResult send(WindowHandle display, std::uintptr_t identifier, std::span<const std::byte> data) {
        return bus->sendCopyData(display, 0, identifier, data);
    }

    std::unique_ptr<QtLoop> loop;
    std::unique_ptr<SocketBus> bus;
};

TEST_F(OsdProcessTest, TakesTheNoticeBlockIgnoresOtherBlocksAndClosesOnWmClose) {
    test::PeerProcess osd(osdProgram(), {});
    const WindowHandle display = waitForDisplay();
    ASSERT_NE(display, 0u) << osd.standardError().toStdString();

    const NoticeBytes block = makeNoticeBlock(u"Profile 04  Layer1");
    // A good block is 1044 bytes long; this one has a byte too many, and first(1043) below has one
    // too few.
    std::vector<std::byte> longer(block.begin(), block.end());
    longer.push_back(std::byte{0});
    // The right size but without a closing zero in Text, so its content is the one reason left to
    // refuse it.
    NoticeBlock unterminated;
    std::memcpy(&unterminated, block.data(), sizeof(unterminated));
    std::fill(std::begin(unterminated.Text), std::end(unterminated.Text), u'x');
    const auto* unterminatedBytes = reinterpret_cast<const std::byte*>(&unterminated);

    EXPECT_EQ(send(display, 0, block), 1);
    EXPECT_EQ(send(display, 1, block), 0) << "identifier 1";
    EXPECT_EQ(send(display, 0, std::span(block).first(1043)), 0) << "1043 bytes";
    EXPECT_EQ(send(display, 0, longer), 0) << "1045 bytes";
    EXPECT_EQ(send(display, 0, std::span(unterminatedBytes, sizeof(unterminated))), 0) << "unterminated text";
    EXPECT_EQ(bus->findWindow(std::nullopt, "OSDMain"), display) << "still there after the bad blocks";

    ASSERT_TRUE(bus->postMessage(display, WM_CLOSE, 0, 0));
    EXPECT_TRUE(osd.waitForExit(10000));
    EXPECT_EQ(osd.exitCode(), 0);
    EXPECT_NE(osd.standardError().count("OSD notice: Profile 04  Layer1"), 0) << osd.standardError().toStdString();
    // Five blocks were sent and one was good, so a single notice line may appear.
    EXPECT_EQ(osd.standardError().count("OSD notice:"), 1);
}

TEST_F(OsdProcessTest, ASecondStartLeavesTheRunningDisplayAlone) {
    test::PeerProcess first(osdProgram(), {});
    const WindowHandle display = waitForDisplay();
    ASSERT_NE(display, 0u);
    // Started once the first display has its window, so that there is a running one to find.
    test::PeerProcess second(osdProgram(), {});
    EXPECT_TRUE(second.waitForExit(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(bus->findWindow(std::nullopt, "OSDMain"), display);
    bus->postMessage(display, WM_CLOSE, 0, 0);
    EXPECT_TRUE(first.waitForExit(10000));
}

// Lookout's side against the real program: started on demand, then handed the notice.
TEST_F(OsdProcessTest, ShowOsdTextStartsTheDisplayAndHandsItTheNotice) {
    ChildStarter starter;
    OsdNotice notice(*bus, *loop, starter, platform::installLayout());
    notice.ShowOsdText(u"Profile 02  Layer3");
    // The first start happens within ShowOsdText, as nothing is waited for here. Further starts
    // are allowed up to the limit.
    ASSERT_GE(starter.starts, 1);
    ASSERT_LE(starter.starts, OSD_START_ATTEMPTS);
    const WindowHandle display = waitForDisplay();
    ASSERT_NE(display, 0u);
    bus->postMessage(display, WM_CLOSE, 0, 0);
    QString said;
    // Any of the started processes may have taken the notice, so their outputs are joined and the
    // text must occur once in all of them together.
    for (const auto& child : starter.children) {
        EXPECT_TRUE(child->waitForExit(10000));
        said += child->standardError();
    }
    EXPECT_EQ(said.count("OSD notice: Profile 02  Layer3"), 1) << said.toStdString();
}

} // namespace
} // namespace vexa
