/*
 * Tests the command that finds windows and posts or sends messages to them, together with the
 * notice that settings were saved. Most tests call runMessageCommand in-process, with a LocalBus
 * on a VirtualLoop and a RecordingTarget that notes what arrives, so delivery happens under the
 * test's control. The last test starts the real program against a window owned by another process.
 */
#include "common/messages/program_messages.h"
#include "common/settings/settings_notify.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/bus/bus_peer.h"
#include "tests/bus/peer_process.h"
#include "tests/loop/recording_target.h"
#include "tests/support/temp_environment.h"
#include "tools/vexa-msg/msg_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace vexa::tools {
namespace {

using platform::LocalBus;
using platform::VirtualLoop;
using test::RecordingTarget;

TEST(ParseNumberTest, AcceptsDecimalHexAndNegativeDecimalOnly) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> expected;
    } cases[] = {
        {"0", 0},
        {"1537", 1537},
        {"0x601", 0x601},
        {"0X6001", 0x6001},
        {"0xffffffffffffffff", ~0ULL},
        {"-1", ~0ULL},
        {"-9223372036854775808", std::uint64_t{1} << 63},
        {"-9223372036854775809", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"12abc", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(parseNumber(testCase.text), testCase.expected) << '"' << testCase.text << '"';
    }
}

class MessageCommandTest : public ::testing::Test {
protected:
    // Clears both streams first, so a test sees only the output of its latest command.
    int run(std::vector<std::string_view> arguments) {
        out.str("");
        err.str("");
        return runMessageCommand(arguments, bus, out, err);
    }

    // The loop must stay the first member: the bus and the target are constructed with it, and
    // members are destroyed in reverse order.
    VirtualLoop loop;
    LocalBus bus{loop};
    RecordingTarget lookout{loop};
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(MessageCommandTest, FindPrintsTheHandleOrEndsWithOne) {
    const platform::WindowHandle handle = bus.createWindow(lookout, "CCorvidMon", "VexaLookout");
    std::ostringstream expected;
    expected << "0x" << std::hex << handle << "\n";
    EXPECT_EQ(run({"find", "VexaLookout"}), 0);
    EXPECT_EQ(out.str(), expected.str());
    EXPECT_EQ(run({"find", "--class", "CCorvidMon"}), 0);
    EXPECT_EQ(out.str(), expected.str());
    EXPECT_EQ(run({"find", "--class", "CCorvidMon", "VexaLookout"}), 0);
    // No match is code 1, which scripts can tell from the code 2 of a wrong command line, and
    // nothing is printed to the output.
    EXPECT_EQ(run({"find", "Workbench"}), 1);
    EXPECT_EQ(out.str(), "");
}

TEST_F(MessageCommandTest, PostQueuesAndSendPrintsTheResult) {
    bus.createWindow(lookout, "CCorvidMon", "VexaLookout");
    EXPECT_EQ(run({"post", "VexaLookout", "0x111", "0x6001", "-1"}), 0);
    // A posted message waits in the queue until the loop runs; a sent one, further down, has
    // arrived when the command returns.
    EXPECT_TRUE(lookout.entries.empty());
    loop.runUntilIdle();
    ASSERT_EQ(lookout.entries.size(), 1u);
    EXPECT_EQ(lookout.entries[0].message, platform::WM_COMMAND);
    EXPECT_EQ(lookout.entries[0].wParam, 0x6001u);
    EXPECT_EQ(run({"send", "VexaLookout", "1537", "7", "0"}), 0);
    EXPECT_EQ(out.str(), "0\n");
    // 1537 is 0x601 in decimal, so both notations reach the target as the same kind of number.
    EXPECT_EQ(lookout.entries.back().message, 0x601u);
}

TEST_F(MessageCommandTest, BadInputIsReportedAndNothingIsDelivered) {
    bus.createWindow(lookout, "CCorvidMon", "VexaLookout");
    // 0x1ffffffff is a valid 64-bit number but needs 33 bits, too many for a message. The post
    // with a single number after the message lacks its last argument.
    const std::vector<std::vector<std::string_view>> cases{
        {},
        {"kill", "VexaLookout"},
        {"find"},
        {"find", "a", "b"},
        {"post", "VexaLookout", "0x601", "7"},
        {"post", "VexaLookout", "0x1ffffffff", "7", "0"},
        {"send", "VexaLookout", "0x601", "seven", "0"},
        {"send", "VexaLookout", "0x601", "7", "0x"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(run(arguments), 2) << (arguments.empty() ? "(nothing)" : arguments[0]);
        EXPECT_FALSE(err.str().empty());
    }
    // The command line is correct but no such window exists, hence 1 and not 2.
    EXPECT_EQ(run({"post", "Nobody", "1", "2", "3"}), 1);
    EXPECT_NE(err.str().find("no window titled \"Nobody\""), std::string::npos);
    // Runs the loop so that a message queued by mistake would arrive before the check.
    loop.runUntilIdle();
    EXPECT_TRUE(lookout.entries.empty());
}

TEST_F(MessageCommandTest, SavedSettingsAreAnnouncedToLookoutOnlyWhenItRuns) {
    EXPECT_FALSE(notifyLookoutSettingsSaved(bus));
    // A second window shows that the notice goes to the Lookout window alone and is not broadcast.
    RecordingTarget other(loop);
    bus.createWindow(other, "Dialog", "Workbench");
    bus.createWindow(lookout, "CCorvidMon", "VexaLookout");
    EXPECT_TRUE(notifyLookoutSettingsSaved(bus));
    loop.runUntilIdle();
    ASSERT_EQ(lookout.entries.size(), 1u);
    EXPECT_EQ(lookout.entries[0].message, UM_RELOAD_SETTINGS);
    EXPECT_EQ(lookout.entries[0].wParam, 7u);
    EXPECT_TRUE(other.entries.empty());
}

class VexaMsgProgramTest : public test::TempEnvironment {};

TEST_F(VexaMsgProgramTest, TalksToAWindowOfAnotherProgram) {
    test::PeerProcess peer(BUS_PEER_PATH, {"Adder"});
    const platform::WindowHandle handle = peer.waitForReady();
    const QString program = VEXA_MSG_PATH;
    // Starts a new process for each command and returns its first output line. value(0) gives an
    // empty string when there was no output, which the last find relies on.
    const auto runTool = [&](const QStringList& arguments, int expectedCode) {
        test::PeerProcess tool(program, arguments);
        EXPECT_TRUE(tool.waitForExit());
        EXPECT_EQ(tool.exitCode(), expectedCode)
            << arguments.join(' ').toStdString() << ": " << tool.standardError().toStdString();
        return tool.lines().value(0);
    };
    // The handle must be the same number in both processes, or a tool could not address the peer's
    // window.
    EXPECT_EQ(runTool({"find", "Adder"}, 0), "0x" + QString::number(handle, 16));
    // 0x28 is 40, and the peer answers with the sum 40 + 2.
    EXPECT_EQ(runTool({"send", "Adder", QString::number(test::PEER_ADD), "0x28", "2"}, 0), "42");
    runTool({"post", "Adder", "0x10", "0", "0"}, 0);
    // Waiting for the exit is needed before the last find, which could otherwise still see the
    // window.
    EXPECT_TRUE(peer.waitForExit()) << "WM_CLOSE ends the peer";
    EXPECT_EQ(runTool({"find", "Adder"}, 1), "");
}

} // namespace
} // namespace vexa::tools
