/*
 * Runs one profile switch at a time and checks what it changes, logs and posts. The doubles for
 * keys, saver and display write into one shared log, so an expected list fixes the order of steps
 * across all three. Messages to another window pass through a local bus on a virtual loop and
 * arrive only when a test runs that loop.
 */
#include "lookout/profile_switch.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/support/temp_environment.h"
#include "tests/switch/message_log.h"
#include "tests/switch/switch_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

namespace vexa {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProfileSwitchTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        languageFile = test::writeLanguageFile(root() / "bin").string();
    }

    // Builds a new switch on each call, so a test can replace languageFile first and have the new
    // path used.
    ProfileSwitch makeSwitch() { return ProfileSwitch(*settings, keys, saver, display, bus, languageFile); }

    VirtualLoop loop;
    LocalBus bus{loop};
    std::unique_ptr<SettingsBlock> settings = test::makeSettings();
    test::CallLog log;
    test::LoggingKeys keys{log};
    test::LoggingSaver saver{log, *settings};
    test::LoggingDisplay display{log};
    std::string languageFile;
};

// The rows mark the limits: profiles 0 to 9 and layers 0 to 2 are taken, and a value outside
// leaves just its own part unchanged.
TEST_F(ProfileSwitchTest, TakesProfileAndLayerAsUnsignedAndKeepsWhatIsOutOfRange) {
    const struct {
        const char* name;
        std::int32_t profile;
        std::int32_t layer;
        std::uint32_t expectedProfile;
        std::uint32_t expectedLayer;
    } cases[] = {
        {"profile 10 changes only the layer", 10, 2, 1, 2},
        {"profile -1 changes only the layer", -1, 2, 1, 2},
        {"layer -1 keeps the new profile's layer", 4, -1, 4, 1},
        {"layer 3 keeps it too", 4, 3, 4, 1},
        {"both in range", 9, 0, 9, 0},
        {"both out of range", INT_MIN, INT_MAX, 1, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // All rows share one settings block, so the fields they depend on are put back first.
        // Profile 1 starts on layer 0 and profile 4 on layer 1, so the row {4, -1} ends at 4 and 1
        // only if the layer kept is the new profile's.
        settings->ProfileCurrent = 1;
        settings->Profiles[1].Keymap = 0;
        settings->Profiles[4].Keymap = 1;
        makeSwitch().SwitchProfile(testCase.profile, testCase.layer, 0);
        EXPECT_EQ(settings->ProfileCurrent, testCase.expectedProfile);
        EXPECT_EQ(settings->Profiles[testCase.expectedProfile].Keymap, testCase.expectedLayer);
    }
}

TEST_F(ProfileSwitchTest, ShowsTheNoticeDownloadsTheMaskSavesThenTellsWorkbench) {
    test::MessageLog workbench;
    bus.createWindow(workbench, "CTarnSettingDlg", "Vexa Workbench");
    // Stored numbers count from 0 and the notice counts from 1: profile 2 with layer 1 is shown as
    // "Profile 03  Layer2" but saved as "2 1".
    settings->Profiles[2].Keymap = 1;
    makeSwitch().SwitchProfile(2, -1, 1);
    EXPECT_THAT(log, ElementsAre("HoldActiveProfile 2", "ShowOsdText Profile 03  Layer2", "SendButtonSetting 0",
                                 "SaveSettings 2 1"));
    EXPECT_THAT(workbench.lines, IsEmpty()) << "posted, not sent";
    loop.runUntilIdle();
    EXPECT_THAT(workbench.lines, ElementsAre("0x601 2 1"));
}

TEST_F(ProfileSwitchTest, WithoutNoticeOrWorkbenchTheSwitchIsStillDownloadedAndSaved) {
    makeSwitch().SwitchProfile(7, 2, 0);
    loop.runUntilIdle();
    EXPECT_THAT(log, ElementsAre("HoldActiveProfile 7", "SendButtonSetting 0", "SaveSettings 7 2"));
}

TEST_F(ProfileSwitchTest, AnEmptyWorkbenchTitleLooksUpNoWindow) {
    languageFile = test::writeLanguageFile(root() / "untitled", "").string();
    test::MessageLog untitled;
    // This window's title is empty as well, so a lookup with the empty title could find it, and
    // the message would then show in its lines.
    bus.createWindow(untitled, "Untitled", "");
    makeSwitch().SwitchProfile(3, 0, 0);
    loop.runUntilIdle();
    EXPECT_THAT(untitled.lines, IsEmpty());
}

} // namespace
} // namespace vexa
