/*
 * Loads settings over and over while a second process saves them, to show that a load gets one
 * whole save and not parts of two. The saver fills each image with a single byte value, so a mixed
 * image can be recognised by unequal bytes. The test goes on until it has seen four different
 * saves or a minute has passed, then stops the saver by creating a file.
 */
#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <set>

extern char** environ;

namespace vexa {
namespace {

class SettingsRaceTest : public test::TempEnvironment {};

// The saver process; it is told to stop and waited for however the test ends.
class Saver {
public:
    explicit Saver(std::filesystem::path stop) : m_stop(std::move(stop)) {
        const std::string program = (test::binaryDir() / "vexa-test-settings-saver").string();
        char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(m_stop.c_str()), nullptr};
        // posix_spawn returns 0 on success and an error number otherwise. The child gets this
        // process's environment.
        m_started = posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, arguments, environ) == 0;
    }
    ~Saver() { stop(); }

    bool started() const { return m_started; }
    // Returns whether the saver ended well.
    bool stop() {
        if (!m_started) {
            return false;
        }
        // Cleared first, so that the destructor's call after an explicit stop() returns at once
        // and does not wait for the same process twice.
        m_started = false;
        // Creating this file is the signal to stop; without it the wait below might not end.
        std::ofstream(m_stop).put('\n');
        int status = 0;
        return waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    std::filesystem::path m_stop;
    pid_t m_pid = 0;
    bool m_started = false;
};

// Every stored byte of an image the saver wrote is its turn's byte; returns that byte, or -1 when the
// loaded image mixes two saves.
int uniformByte(const SettingsBlock& block) {
    const auto byte = static_cast<int>(block.MediaOption);
    for (const ProfileRecord& profile : block.Profiles) {
        const auto* begin = reinterpret_cast<const std::uint8_t*>(&profile.Name);
        const auto* end = reinterpret_cast<const std::uint8_t*>(&profile.AutoSwitch);
        const auto* buttons = reinterpret_cast<const std::uint8_t*>(&profile.Buttons);
        const auto* buttonsEnd = buttons + sizeof profile.Buttons;
        // DeviceMode is compared as a whole number: for turn 3 it must be 3, not four bytes of 3.
        if (profile.DeviceMode != static_cast<std::uint32_t>(byte) ||
            std::any_of(begin, end, [byte](std::uint8_t b) { return b != byte; }) ||
            std::any_of(buttons, buttonsEnd, [byte](std::uint8_t b) { return b != byte; })) {
            return -1;
        }
    }
    return byte;
}

TEST_F(SettingsRaceTest, LoadWhileAnotherProcessSavesNeverSeesAMixedImage) {
    Saver saver(root() / "stop");
    ASSERT_TRUE(saver.started());

    auto registry = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                             platform::Access::ReadWrite);
    ProgramSettings settings(*registry);
    std::set<int> seen;
    int loads = 0;
    // The time limit ends the loop if the saver dies or stalls.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (seen.size() < 4 && std::chrono::steady_clock::now() < deadline) {
        settings.LoadSettings();
        ++loads;
        const int byte = uniformByte(settings.image());
        ASSERT_NE(byte, -1) << "load " << loads << " mixed two saves";
        // Zero is also what an unfilled image holds, so it does not count as a save.
        if (byte != 0) {
            seen.insert(byte);
        }
    }
    EXPECT_TRUE(saver.stop());
    EXPECT_GE(seen.size(), 4u) << "only " << seen.size() << " saves seen in " << loads << " loads";
}

} // namespace
} // namespace vexa
