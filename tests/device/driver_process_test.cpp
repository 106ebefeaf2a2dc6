#include "driver/driver_client.h"
#include "driver/driver_core.h"
#include "platform/device/control_codes.h"
#include "platform/device/device.h"
#include "tests/device/request_record.h"
#include "tests/support/command_run.h"
#include "tests/support/eventually.h"
#include "tests/support/file_lines.h"
#include "tests/support/temp_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>

extern char** environ;

namespace vexa {
namespace {

using RunResult = test::CommandRun;

// Runs `vexa-driver ARGUMENTS` and collects what it prints on standard output, and on standard error too
// when `errors` says so. A driver that serves where it should have ended is stopped after 30 s.
RunResult runDriver(const std::string& arguments, bool errors = false) {
    return test::runCommand("timeout 30 " + (test::binaryDir() / "vexa-driver").string() + " " + arguments +
                            (errors ? " 2>&1" : " 2>/dev/null"));
}

class DriverProcessTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        // The base class goes first, since the driver must start with the temporary runtime folder
        // already in place.
        TempEnvironment::SetUp();
        m_driver = std::make_unique<driver::DriverProcess>(test::binaryDir() / "vexa-driver");
        ASSERT_TRUE(m_driver->serving());
    }

    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<platform::DeviceProvider> m_devices = platform::createSocketDeviceProvider();
};

TEST_F(DriverProcessTest, StatusTellsWhetherADriverServesAndASecondDriverIsRefused) {
    EXPECT_EQ(runDriver("status").exitCode, 0);
    // The second driver has to give up by itself while the first one holds the device.
    EXPECT_EQ(runDriver("serve").exitCode, 1);
    m_driver->stop();
    EXPECT_EQ(runDriver("status").exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(runtimeDir() / "vexa" / "devices" / "StandardVexa.sock"));
}

TEST_F(DriverProcessTest, CommandLineRefusesBadKeyCodesAndWords) {
    // 1ffffffff needs 33 bits, and the bare "word" lacks its value. Only a failing exit code is
    // asked for, not a particular one.
    for (const char* arguments : {"press 0", "press 255", "press x", "tap -1", "word 1ffffffff", "word", "bogus"}) {
        EXPECT_NE(runDriver(arguments).exitCode, 0) << arguments;
    }
    // No program has opened the device and no key is marked, so both halves of the tap go to the
    // keyboard.
    const RunResult typed = runDriver("tap 30");
    EXPECT_EQ(typed.exitCode, 0);
    EXPECT_EQ(typed.output,
              "key 30 pressed: typed by the keyboard itself\nkey 30 released: typed by the keyboard itself\n");
    EXPECT_EQ(runDriver("mask").output, "no key is marked\n");
}

TEST_F(DriverProcessTest, RefusesRequestsOfUnknownCodesOrWrongSizes) {
    auto device = m_devices->open(VEXA_DEVICE_PATH);
    ASSERT_NE(device, nullptr);
    struct Row {
        std::uint32_t code;
        std::size_t input;
        std::size_t output;
        bool ok;
    };
    // The device is open but nothing was started, so the read and the start are refused in spite
    // of their right sizes. The semaphore request is refused as well, because only its four bytes
    // are sent and no object with them.
    const Row rows[] = {
        {IOCTL_SET_KEY_INFO, 255, 0, true},
        {IOCTL_SET_KEY_INFO, 254, 0, false},
        {IOCTL_SET_BLOCK, 52, 0, true},
        {IOCTL_SET_BLOCK, 4096, 0, false},
        {IOCTL_READ_KEY, 4, 4, false},
        {IOCTL_SET_SEMAPHORE, 4, 0, false},
        {0x222444, 0, 0, false},
        {IOCTL_START, 0, 0, false},
    };
    std::vector<std::string> expected = {"1 open"};
    for (const Row& row : rows) {
        // All input bytes are 1, so the first row marks every key. The refused mask in the second
        // row must leave that as it is, which the mask command below confirms.
        std::vector<std::uint8_t> input(row.input, 1);
        std::vector<std::uint8_t> output(row.output);
        EXPECT_EQ(device->control(row.code, input, output), row.ok) << std::hex << row.code << " in=" << row.input;
        expected.push_back("1 " + driver::requestName(row.code) + " in=" + std::to_string(row.input) +
                           " out=" + std::to_string(row.output) + (row.ok ? " ok" : " refused"));
    }
    EXPECT_EQ(test::requestRecord(), expected);
    EXPECT_EQ(runDriver("mask").output.substr(0, 7), "0 1 2 3") << "a mask of all ones marks every entry";
    EXPECT_TRUE(device->connected()) << "refused requests do not end the connection";
}

TEST_F(DriverProcessTest, ASecondOpenerIsRefusedWhileTheFirstHoldsTheDevice) {
    auto first = m_devices->open(VEXA_DEVICE_PATH);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_devices->open(VEXA_DEVICE_PATH), nullptr);
    std::vector<std::uint8_t> block(52);
    EXPECT_TRUE(first->control(IOCTL_SET_BLOCK, block, {}));
    // The close has to be seen by the driver before the open that follows, or the new client would
    // be refused as a second opener.
    first.reset();
    auto third = m_devices->open(VEXA_DEVICE_PATH);
    ASSERT_NE(third, nullptr) << "a reopen right after a close is not taken for a second opener";
    // A refused attempt uses up a connection number, so the reopened device is 3, and 2 has no
    // close entry.
    EXPECT_EQ(test::requestRecord(),
              (std::vector<std::string>{"1 open", "2 open refused: in use by 1", "1 IOCTL_SET_BLOCK in=52 out=0 ok",
                                        "1 close", "3 open"}));
}

TEST_F(DriverProcessTest, ADriverThatDiesFailsRequestsAtOnceWithoutHanging) {
    auto device = m_devices->open(VEXA_DEVICE_PATH);
    ASSERT_NE(device, nullptr);
    m_driver->stop(true);
    EXPECT_FALSE(device->connected());
    std::vector<std::uint8_t> word(4);
    // Both failing requests together must take less than a second, so neither may sit waiting for
    // an answer that cannot come.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(device->control(IOCTL_READ_KEY, word, word));
    EXPECT_FALSE(device->control(IOCTL_SET_BLOCK, std::vector<std::uint8_t>(52), {}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(m_devices->open(VEXA_DEVICE_PATH), nullptr);
}

TEST_F(DriverProcessTest, PathsOtherThanDeviceNamesOpenNothing) {
    for (const char* path : {"\\\\.\\Missing", "\\\\.\\..\\vexa-driver", "StandardVexa", ""}) {
        EXPECT_EQ(m_devices->open(path), nullptr) << path;
    }
}

// A `vexa-driver serve` with the simulated keyboard, its log in `log`, not waited for.
pid_t spawnDriver(const std::filesystem::path& log) {
    const std::string program = (test::binaryDir() / "vexa-driver").string();
    const char* argv[] = {program.c_str(), "serve", "--keyboard", "simulated", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

class DriverRaceTest : public test::TempEnvironment {};

// Two drivers started at the same moment: one serves, the other ends with one line and leaves the
// sockets of the first alone, so the first stays reachable after the other is gone.
TEST_F(DriverRaceTest, OfTwoDriversStartedTogetherOneServesAndTheOtherEndsWithOneLine) {
    const auto devices = platform::createSocketDeviceProvider();
    const std::filesystem::path logs[] = {root() / "first.log", root() / "second.log"};
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const pid_t pids[] = {spawnDriver(logs[0]), spawnDriver(logs[1])};
        ASSERT_GT(pids[0], 0);
        ASSERT_GT(pids[1], 0);
        int ended = -1;
        int status = 0;
        const bool oneEnded = test::eventually(
            [&] {
                for (int which = 0; which < 2 && ended < 0; ++which) {
                    if (waitpid(pids[which], &status, WNOHANG) == pids[which]) {
                        ended = which;
                    }
                }
                return ended >= 0;
            },
            {std::chrono::seconds(10), std::chrono::milliseconds(5)});
        const pid_t survivor = pids[ended == 0 ? 1 : 0];
        if (!oneEnded) {
            kill(pids[0], SIGKILL);
            kill(pids[1], SIGKILL);
            waitpid(pids[0], nullptr, 0);
            waitpid(pids[1], nullptr, 0);
            FAIL() << "both drivers serve";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        EXPECT_EQ(test::linesOf(logs[ended]),
                  std::vector<std::string>{"vexa-driver: another driver already serves StandardVexa"});
        EXPECT_TRUE(test::eventually([] { return driver::sendCommand("status").has_value(); }));
        EXPECT_NE(devices->open(VEXA_DEVICE_PATH), nullptr) << "the device of the one serving is reachable";
        EXPECT_EQ(waitpid(survivor, nullptr, WNOHANG), 0) << "the other still serves";
        kill(survivor, SIGTERM);
        ASSERT_EQ(waitpid(survivor, &status, 0), survivor);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(std::filesystem::exists(runtimeDir() / "vexa" / "devices" / "StandardVexa.sock"));
        if (HasFailure()) {
            return;
        }
    }
}

class DriverFolderTest : public test::TempEnvironment {};

TEST_F(DriverFolderTest, WithoutItsRuntimeFolderTheDriverSaysSoAndEnds) {
    const std::filesystem::path missing = root() / "missing";
    // The variable is changed after the fixture's set-up, and the programs started through popen()
    // inherit it.
    setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
    const std::string line =
        "the runtime folder " + (missing / "vexa").string() + " cannot be created: No such file or directory\n";
    // The message goes to standard error, so it is seen only because runDriver() is told to
    // include that.
    EXPECT_EQ(runDriver("serve", true).output, "vexa-driver: " + line);
    EXPECT_EQ(runDriver("status", true).output, "vexa-driver: " + line);
    // The driver must not create the absent parent folder to make room for its own.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace vexa
