/*
 * Checks the switches that follow the program in front and the switch mode that the hot key turns
 * on and off. A test puts a process or an app id in front on a fake desktop, or hands the hot key
 * to the service, and calls the service directly, so each CheckAutoSwitch() is one look at the
 * desktop. Results are read from the shared call log, from the current profile in the settings and
 * from the requests the fake device recorded. The profile switch between service and doubles is
 * the real one, so an automatic switch logs its full sequence of steps.
 */
#include "lookout/lookout_ids.h"
#include "lookout/profile_switch.h"
#include "lookout/profile_switching.h"
#include "platform/bus/bus_local.h"
#include "platform/desktop/desktop_fake.h"
#include "platform/device/device_fake.h"
#include "platform/loop/loop_virtual.h"
#include "tests/loop/recording_target.h"
#include "tests/support/temp_environment.h"
#include "tests/switch/switch_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr ProcessId GAME = 4242;
constexpr ProcessId EDITOR = 1717;
constexpr ProcessId DISPLAY = 99;

class ProfileSwitchingTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        languageFile = test::writeLanguageFile(root() / "bin").string();
        // The switch has to exist before the service, whose constructor is given *profileSwitch.
        profileSwitch = std::make_unique<ProfileSwitch>(*settings, keys, saver, display, bus, languageFile);
        service =
            std::make_unique<ProfileSwitchingService>(*settings, desktop, *profileSwitch, keys, driver, loop, [this] {
                // mainWindow is never created on the bus, so 7 is just a fixed handle; the timers
                // in these tests reach the window through its pointer.
                return MainWindowRef{&mainWindow, 7};
            });
        // The display program runs as "osd.EXE" while tests bind "osd.exe", so its row in the
        // tests also depends on comparing names without regard to case.
        desktop.setProcesses({{1, "init"}, {GAME, "game.exe"}, {EDITOR, "editor"}, {DISPLAY, "osd.EXE"}});
        // The driver is created but not opened. A test that expects requests at the device opens
        // it itself, and one test relies on it being closed.
        ASSERT_TRUE(driver.Create(0));
    }

    void foreground(ProcessId process) { desktop.setForegroundWindow(ForegroundWindow{0x400001, process}); }

    // Picks the key mask downloads out of everything the device was asked, so other requests do
    // not disturb the counts. The result is a copy and does not grow with later requests; call it
    // again after each step.
    std::vector<FakeRequest> masks() const {
        std::vector<FakeRequest> found;
        for (const FakeRequest& request : devices.requests()) {
            if (request.code == IOCTL_SET_KEY_INFO) {
                found.push_back(request);
            }
        }
        return found;
    }

    // Members are built in this order and destroyed in reverse: the loop comes before the bus, the
    // bus and devices before the driver, and the service last, so that it goes before everything
    // it was given.
    VirtualLoop loop;
    LocalBus bus{loop};
    FakeDesktop desktop;
    FakeDeviceProvider devices;
    CUSBDriver driver{bus, devices};
    test::RecordingTarget mainWindow{loop};
    std::unique_ptr<SettingsBlock> settings = test::makeSettings();
    test::CallLog log;
    test::LoggingKeys keys{log};
    test::LoggingSaver saver{log, *settings};
    test::LoggingDisplay display{log};
    std::string languageFile;
    std::unique_ptr<ProfileSwitch> profileSwitch;
    std::unique_ptr<ProfileSwitchingService> service;
};

TEST(AutoSwitchTarget, FirstBoundProfileWithAutoSwitchWinsRegardlessOfCase) {
    auto settings = test::makeSettings();
    test::bindProfile(*settings, 2, u"editor", false);
    test::bindProfile(*settings, 5, u"Game.EXE", true);
    test::bindProfile(*settings, 8, u"game.exe", true);
    test::bindProfile(*settings, 9, u"editor", true);
    const struct {
        const char* exe;
        std::optional<int> expected;
    } cases[] = {
        {"game.exe", 5},                            // the lower of two bound profiles
        {"GAME.exe", 5},                            // names compare without regard to case
        {"editor", 9},                              // profile 2 does not switch automatically
        {"game", std::nullopt}, {"", std::nullopt}, // unbound profiles hold an empty name, which no process has
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(autoSwitchTarget(*settings, testCase.exe), testCase.expected) << testCase.exe;
    }
    // Fills the whole array, leaving no terminator. The search has to pass over profile 5 and go
    // on to profile 8, which is bound to the same program.
    std::fill(std::begin(settings->Profiles[5].Exe), std::end(settings->Profiles[5].Exe), u'x');
    EXPECT_EQ(autoSwitchTarget(*settings, "game.exe"), 8) << "an unterminated name matches nothing";
}

TEST_F(ProfileSwitchingTest, ABoundProgramInFrontSwitchesWithANoticeAndKeepsTheProfileAfterwards) {
    test::bindProfile(*settings, 3, u"game.exe", true);
    // The switch names no layer of its own, so the one stored here is kept: 2 is shown as "Layer3"
    // and saved as 2.
    settings->Profiles[3].Keymap = 2;
    foreground(GAME);
    service->CheckAutoSwitch();
    EXPECT_THAT(log, ElementsAre("HoldActiveProfile 3", "ShowOsdText Profile 04  Layer3", "SendButtonSetting 0",
                                 "SaveSettings 3 2"));
    // Profile 3 is active now. The next check sees the same program, and the one after it sees an
    // editor that no profile is bound to; neither may log a step.
    log.clear();
    service->CheckAutoSwitch();
    foreground(EDITOR);
    service->CheckAutoSwitch();
    EXPECT_THAT(log, IsEmpty()) << "no switch to the profile already active, and none back";
    EXPECT_EQ(settings->ProfileCurrent, 3u);
}

TEST_F(ProfileSwitchingTest, NothingSwitchesWithoutABoundProcessInFront) {
    // The display program is bound on purpose: with profile 4 waiting for it, an empty log shows
    // that the program itself is passed over and not that a binding was lacking. Process 31337 in
    // the rows below is not in the process list.
    test::bindProfile(*settings, 4, u"osd.exe", true);
    test::bindProfile(*settings, 6, u"game.exe", true);
    const struct {
        const char* name;
        std::optional<ForegroundWindow> foreground;
    } cases[] = {
        {"the display program, even when bound", ForegroundWindow{1, DISPLAY}},
        {"a process that ended meanwhile", ForegroundWindow{1, 31337}},
        {"a window that names no process", ForegroundWindow{1, 0}},
        {"no foreground window", std::nullopt},
        {"an unbound program", ForegroundWindow{1, EDITOR}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        desktop.setForegroundWindow(testCase.foreground);
        service->CheckAutoSwitch();
        EXPECT_THAT(log, IsEmpty());
        EXPECT_EQ(settings->ProfileCurrent, 0u);
    }
}

// A compositor that names the foreground program only by its app id: the program is found through the
// desktop entries and the running processes.
TEST_F(ProfileSwitchingTest, AnAppIdAloneNamesTheProgramThroughTheDesktopEntries) {
    int entryReads = 0;
    // A second service with one more argument, the source of the desktop entries, which counts how
    // often it is read. No hot key is used here, so its main window reference can stay empty.
    ProfileSwitchingService appIdService(
        *settings, desktop, *profileSwitch, keys, driver, loop, [] { return MainWindowRef{}; },
        [&entryReads] {
            ++entryReads;
            return std::vector<AppEntry>{{"org.example.Game", "", "/opt/game/game.exe"},
                                         {"editor-launcher", "Editor", "editor"},
                                         {"org.example.Viewer", "", "viewer"}};
        });
    test::bindProfile(*settings, 3, u"game.exe", true);
    test::bindProfile(*settings, 5, u"EDITOR", true);
    // No process called "viewer" runs, so the entry for this id leads to no program. The app id
    // itself then serves as the name, and this binding makes that visible as profile 7.
    test::bindProfile(*settings, 7, u"org.example.Viewer", true);
    test::bindProfile(*settings, 8, u"osd.exe", true);
    const struct {
        const char* name;
        ForegroundWindow foreground;
        const char* program;
        std::uint32_t profile;
    } cases[] = {
        {"the entry's id names its running program", {1, 0, "org.example.Game", "Game"}, "game.exe", 3},
        {"the entry's window class, in any case", {1, 0, "editor", ""}, "editor", 5},
        {"an entry whose program does not run: the app id itself",
         {1, 0, "org.example.Viewer", ""},
         "org.example.Viewer",
         7},
        {"an app id of no entry and no profile", {1, 0, "org.example.Unknown", ""}, "org.example.Unknown", 0},
        {"the display program, even when bound", {1, 0, "osd.EXE", ""}, "osd.EXE", 0},
        {"a process id before the app id", {1, EDITOR, "org.example.Game", ""}, "editor", 5},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Back to profile 0 for each row; otherwise a row that expects no switch would show the
        // profile of the row before it.
        settings->ProfileCurrent = 0;
        desktop.setForegroundWindow(testCase.foreground);
        appIdService.CheckAutoSwitch();
        EXPECT_EQ(appIdService.ForegroundProgram(), testCase.program);
        EXPECT_EQ(settings->ProfileCurrent, testCase.profile);
    }

    entryReads = 0;
    // The rows above took process snapshots too, so the count is compared with this starting
    // value. The last row had a process id in front, so the app id set next is new to the service:
    // the first tick resolves it and the other two must reuse the result.
    const int snapshots = desktop.snapshotCount();
    desktop.setForegroundWindow(ForegroundWindow{2, 0, "org.example.Game", ""});
    for (int tick = 0; tick < 3; ++tick) {
        appIdService.CheckAutoSwitch();
    }
    EXPECT_EQ(entryReads, 1) << "an app id is resolved once while it stays in front";
    EXPECT_EQ(desktop.snapshotCount(), snapshots + 1);
}

TEST_F(ProfileSwitchingTest, HotKeyClearsTheMaskAndStopsTheToggleMacroThenMarksTheKeysAgain) {
    ASSERT_TRUE(driver.Open(VEXA_DEVICE_PATH));
    // Both timers fire every 10 ms, so the 50 ms run below would bring five messages from each.
    // The hold timer's five prove that the loop did run while the toggle timer was silent.
    loop.SetTimer(&mainWindow, TIMER_MACRO_TOGGLE, 10);
    loop.SetTimer(&mainWindow, TIMER_MACRO_HOLD, 10);
    // Drops what opening the driver sent, so that masks() counts only what the hot key causes.
    devices.clearRequests();

    service->OnHotKey(HOTKEY_SWITCH, 0);
    EXPECT_TRUE(service->SwitchModeActive());
    ASSERT_EQ(masks().size(), 1u);
    // Clearing means a mask of 255 zero bytes sent straight through the driver. None of the
    // logging doubles takes part, which is why the log stays empty.
    EXPECT_EQ(masks()[0].input, std::vector<std::uint8_t>(255, 0));
    EXPECT_THAT(log, IsEmpty());
    loop.runFor(50);
    EXPECT_THAT(mainWindow.timesOf(WM_TIMER, TIMER_MACRO_TOGGLE), IsEmpty());
    EXPECT_EQ(mainWindow.timesOf(WM_TIMER, TIMER_MACRO_HOLD).size(), 5u) << "only the toggle macro stops";

    // The second press goes the other way: the keys are marked again through the key download,
    // which is a double here. It therefore appears in the log, and the device still has just the
    // one mask.
    service->OnHotKey(HOTKEY_SWITCH, 0);
    EXPECT_FALSE(service->SwitchModeActive());
    EXPECT_THAT(log, ElementsAre("SendButtonSetting 0"));
    EXPECT_EQ(masks().size(), 1u);
}

// Asked directly, the hot key's effect happens only when the functions are not already as asked, so a
// script that says "off" twice does not turn them back on, nor download the mask again.
TEST_F(ProfileSwitchingTest, SetFunctionsEnabledActsOnlyOnAChange) {
    ASSERT_TRUE(driver.Open(VEXA_DEVICE_PATH));
    devices.clearRequests();

    // The functions start enabled, which is the same as switch mode being off, so this first
    // request finds nothing to change.
    service->SetFunctionsEnabled(true);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(masks(), IsEmpty());

    service->SetFunctionsEnabled(false);
    service->SetFunctionsEnabled(false);
    EXPECT_TRUE(service->SwitchModeActive());
    EXPECT_EQ(masks().size(), 1u);

    service->SetFunctionsEnabled(true);
    service->SetFunctionsEnabled(true);
    EXPECT_FALSE(service->SwitchModeActive());
    EXPECT_THAT(log, ElementsAre("SendButtonSetting 0"));
}

TEST_F(ProfileSwitchingTest, WithTheDriverClosedSwitchModeStillToggles) {
    // SetUp() created the driver without opening it, so no mask can reach the device; the mode
    // must change all the same.
    service->OnHotKey(HOTKEY_SWITCH, 0);
    EXPECT_TRUE(service->SwitchModeActive());
    EXPECT_THAT(masks(), IsEmpty());
}

TEST_F(ProfileSwitchingTest, AnAutomaticSwitchEndsSwitchMode) {
    // Profile 1 differs from the starting profile 0, so the check below has a real switch to make.
    test::bindProfile(*settings, 1, u"game.exe", true);
    service->OnHotKey(HOTKEY_SWITCH, 0);
    foreground(GAME);
    service->CheckAutoSwitch();
    EXPECT_FALSE(service->SwitchModeActive());
    EXPECT_EQ(settings->ProfileCurrent, 1u);
}

} // namespace
} // namespace vexa
