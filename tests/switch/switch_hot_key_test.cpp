/*
 * Follows the quick-switch hot key from the codes stored in the settings to its registration at
 * the desktop, and from a press to the mask sent to the driver. Most tests use a real main window
 * over a fake desktop, bus and device. A reload message makes the window register the hot key
 * anew, and a press travels from the desktop through the bus to the switching service. The desktop
 * gives its answers in a separate step, answerHotKeys(), so the tests can tell what is written to
 * standard error before an answer from what is written after it.
 */
#include "lookout/corvid_mon.h"
#include "lookout/desktop_events.h"
#include "lookout/driver_switch_hot_key.h"
#include "lookout/lookout_ids.h"
#include "lookout/profile_switch.h"
#include "lookout/profile_switching.h"
#include "lookout/switch_hot_key.h"
#include "platform/bus/bus_local.h"
#include "platform/desktop/desktop_fake.h"
#include "platform/device/device_fake.h"
#include "platform/loop/loop_virtual.h"
#include "tests/lookout/recording_services.h"
#include "tests/support/temp_environment.h"
#include "tests/switch/switch_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_Q = 0x51;

// Sets the flag along with the codes, because the codes count only while bCustomSwitch is set.
// Returning the same block lets a caller change the flag again in one expression.
SettingsBlock& customSwitch(SettingsBlock& settings, std::uint8_t first, std::uint8_t second, std::uint8_t key) {
    settings.bCustomSwitch = 1;
    settings.SwitchCode[0] = first;
    settings.SwitchCode[1] = second;
    settings.SwitchCode[2] = key;
    return settings;
}

// The rows fix the meaning of the modifier codes: 1 is Ctrl, 2 is Shift, 3 is Alt, and other
// values add nothing. The two places are combined as flags, so {1, 3} and {3, 1} give the same
// result and {2, 2} is Shift once.
TEST(SwitchHotKeyCombination, DefaultIsShiftEscOtherwiseTheStoredModifiersAndKey) {
    const struct {
        const char* name;
        std::uint32_t custom;
        std::uint8_t code[3];
        HotKeyCombination expected;
    } cases[] = {
        {"default", 0, {1, 3, VK_Q}, {MOD_SHIFT, VK_ESCAPE}},
        {"Ctrl+Alt+Q", 1, {1, 3, VK_Q}, {MOD_CONTROL | MOD_ALT, VK_Q}},
        {"Alt+Ctrl+Q, the other order", 1, {3, 1, VK_Q}, {MOD_CONTROL | MOD_ALT, VK_Q}},
        {"Shift twice", 1, {2, 2, 0x41}, {MOD_SHIFT, 0x41}},
        {"no modifier", 1, {0, 0, 0x70}, {0, 0x70}},
        {"unknown modifier values", 1, {4, 9, 0x70}, {0, 0x70}},
        {"nothing stored", 1, {0, 0, 0}, {0, 0}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto settings = test::makeSettings();
        // The helper sets the flag to 1 and the row's own value then replaces it. The default row
        // thus has Ctrl+Alt+Q stored but switched off, and must still give Shift+Esc.
        customSwitch(*settings, testCase.code[0], testCase.code[1], testCase.code[2]).bCustomSwitch = testCase.custom;
        EXPECT_EQ(switchHotKeyCombination(*settings), testCase.expected);
    }
}

// Lookout's main window with the real hot key, switch mode and desktop routing, and recorders for the rest.
class HotKeyThroughTheShellTest : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        recorder.openSucceeds = true;
        languageFile = test::writeLanguageFile(platform::layoutUnder(root()).data).string();
        window =
            std::make_unique<CCorvidMon>(bus, loop, services(), LookoutSettings{platform::layoutUnder(root()), false});
        ASSERT_TRUE(window->Create());
        // Discards the calls recorded while the window was created, so each test sees only those
        // it causes.
        recorder.take();
    }

    // The services are listed by position, so each replacement has to stand exactly where the
    // recorder's own entry stood. The real hot key and switching go in here, while the recorder
    // itself takes the key downloads, which is how "SendButtonSetting 0" gets into
    // recorder.take().
    LookoutServices services() {
        LookoutServices all = recorder.services();
        return {all.device,     recorder,    all.tray,    hotKey,       switching,    all.macros, all.dispatcher,
                all.companions, all.session, all.starter, all.settings, all.switcher, all.state};
    }

    // The hot key and the switching service are built before the window, so they are given a
    // function to ask instead of a reference. Until the window exists the answer is an empty
    // reference.
    MainWindowRef mainWindow() { return window ? MainWindowRef{window.get(), window->handle()} : MainWindowRef{}; }

    // Returns whether the desktop had this combination registered. The loop is run before
    // returning, so the window has already dealt with the press when the caller looks at the
    // switch mode.
    bool press(unsigned modifiers, unsigned key) {
        const bool taken = desktop.pressHotKey(modifiers, key);
        loop.runUntilIdle();
        return taken;
    }

    // Runs the loop so that the reload is complete on return. A refusal of the new combination is
    // still unsaid at that point; it comes with answerHotKeys().
    void reload() {
        bus.postMessage(window->handle(), UM_RELOAD_SETTINGS, 7, 0);
        loop.runUntilIdle();
    }

    VirtualLoop loop;
    LocalBus bus{loop};
    FakeDesktop desktop;
    FakeDeviceProvider devices;
    CUSBDriver driver{bus, devices};
    test::RecordingServices recorder;
    std::string languageFile;
    test::CallLog log;
    test::LoggingSaver saver{log, *recorder.settings};
    test::LoggingDisplay display{log};
    ProfileSwitch profileSwitch{*recorder.settings, recorder, saver, display, bus, languageFile};
    ProfileSwitchingService switching{
        *recorder.settings, desktop, profileSwitch, recorder, driver, loop, [this] { return mainWindow(); }};
    DesktopSwitchHotKey hotKey{desktop, [this] { return mainWindow(); }};
    DesktopEvents events{desktop, bus};
    // Declared last so that it is destroyed first, while the services it was given still exist.
    std::unique_ptr<CCorvidMon> window;
};

TEST_F(HotKeyThroughTheShellTest, StartRegistersShiftEscForTheMainWindow) {
    EXPECT_THAT(desktop.hotKeys(),
                ElementsAre(HotKeyEvent{window->handle(), static_cast<int>(HOTKEY_SWITCH), MOD_SHIFT, VK_ESCAPE}));
}

TEST_F(HotKeyThroughTheShellTest, ReloadRenewsTheHotKeyWithTheStoredCombination) {
    customSwitch(*recorder.settings, 1, 3, VK_Q);
    reload();
    EXPECT_THAT(desktop.hotKeys(), ElementsAre(HotKeyEvent{window->handle(), static_cast<int>(HOTKEY_SWITCH),
                                                           MOD_CONTROL | MOD_ALT, VK_Q}));
    // The old combination has to be gone, not just joined by the new one.
    EXPECT_FALSE(press(MOD_SHIFT, VK_ESCAPE));
    EXPECT_TRUE(press(MOD_CONTROL | MOD_ALT, VK_Q));
    EXPECT_TRUE(switching.SwitchModeActive());
}

// Whether the desktop refuses at once or only after asking the user, the refusal is said when its answer comes,
// once however often the settings are reloaded.
TEST_F(HotKeyThroughTheShellTest, ARefusedCombinationIsNotRegisteredAndIsSaidOnceWhenTheDesktopAnswers) {
    const std::string prefix = "Lookout: the quick-switch hot key ";
    // The names in the messages follow a fixed order of modifiers, not the stored one: the codes
    // {3, 2} are Alt and then Shift but are reported as "Shift+Alt+Q".
    const struct {
        const char* name;
        std::uint8_t code[3];
        std::string said;
    } cases[] = {
        {"key code 0", {0, 0, 0}, prefix + "(no key) could not be registered: the combination is not valid or taken\n"},
        {"owned by another program",
         {1, 0, 0x70},
         prefix + "Ctrl+F1 could not be registered: another program holds it\n"},
        {"declined when the desktop asks",
         {3, 2, VK_Q},
         prefix + "Shift+Alt+Q could not be registered: the user declined\n"},
    };
    desktop.claimElsewhere(MOD_CONTROL, 0x70);
    desktop.refuseWhenAsked(MOD_SHIFT | MOD_ALT, VK_Q, "the user declined");
    // Settles the registration of Shift+Esc made at the start, so the first row's output holds
    // nothing but its own refusal.
    desktop.answerHotKeys();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        customSwitch(*recorder.settings, testCase.code[0], testCase.code[1], testCase.code[2]);
        testing::internal::CaptureStderr();
        reload();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing is said before the desktop answers";
        // This capture covers two rounds of reload and answer for the same combination. Comparing
        // with a single line shows that the second refusal adds nothing.
        testing::internal::CaptureStderr();
        desktop.answerHotKeys();
        reload();
        desktop.answerHotKeys();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), testCase.said);
        EXPECT_THAT(desktop.hotKeys(), IsEmpty());
    }
}

TEST_F(HotKeyThroughTheShellTest, ARefusalAfterARegistrationIsSaidAgain) {
    desktop.refuseWhenAsked(MOD_SHIFT, VK_ESCAPE, "the user declined");
    testing::internal::CaptureStderr();
    desktop.answerHotKeys();
    reload();
    desktop.answerHotKeys();
    // Ctrl+Q is accepted, which ends the run of refusals. The next refusal of Shift+Esc then
    // counts as news, although the same words were written before.
    customSwitch(*recorder.settings, 1, 0, VK_Q);
    reload();
    desktop.answerHotKeys();
    // Clearing the flag is enough to return to Shift+Esc; the codes for Ctrl+Q stay stored but are
    // not used.
    recorder.settings->bCustomSwitch = 0;
    reload();
    desktop.answerHotKeys();
    const std::string line = "Lookout: the quick-switch hot key Shift+Esc could not be registered: the user declined\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);
}

// A desktop whose user chose the keys says which they are, once for as long as they stay the same.
TEST_F(HotKeyThroughTheShellTest, TheKeysTheDesktopBoundAreSaidOnce) {
    desktop.bindWhenAsked(MOD_SHIFT, VK_ESCAPE, "Meta+F9");
    desktop.bindWhenAsked(MOD_CONTROL, VK_Q, "Ctrl+Q");
    testing::internal::CaptureStderr();
    desktop.answerHotKeys();
    reload();
    desktop.answerHotKeys();
    // A new combination is news even when the desktop binds exactly the keys that were asked for,
    // so Ctrl+Q gets its own line. The reload after it changes nothing and is silent.
    customSwitch(*recorder.settings, 1, 0, VK_Q);
    reload();
    desktop.answerHotKeys();
    reload();
    desktop.answerHotKeys();
    const std::string prefix = "Lookout: the desktop bound the quick-switch hot key ";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              prefix + "Shift+Esc to Meta+F9\n" + prefix + "Ctrl+Q to Ctrl+Q\n");
}

// Where the desktop's hot keys do not reach every program, the driver is told the combination too, and which
// keyboard it reports it from is said once; a driver that refuses the request, or serves only its simulated
// keyboard, leaves the desktop's hot key as it was.
TEST_F(HotKeyThroughTheShellTest, TheDriverIsToldTheHotKeyAndTheKeyboardItReportsItFromIsSaidOnce) {
    ASSERT_TRUE(driver.Create(0));
    ASSERT_TRUE(driver.Open(VEXA_DEVICE_PATH));
    // Gives the hot key requests sent since the last call and forgets all recorded requests, so
    // each expectation covers only the steps just before it.
    const auto told = [this] {
        std::vector<std::vector<std::uint8_t>> inputs;
        for (const FakeRequest& request : devices.requests()) {
            if (request.code == IOCTL_SET_HOT_KEY) {
                inputs.push_back(request.input);
            }
        }
        devices.clearRequests();
        return inputs;
    };
    const std::vector<std::uint8_t> shiftEscape{HOT_KEY_MOD_SHIFT, 0, 1, 0}; // KEY_ESC
    const std::vector<std::uint8_t> cleared{0, 0, 0, 0};
    // Both objects wrap the same desktop hot key and the same driver. The flag decides whether the
    // driver is told as well, and the clock is the virtual loop's, so the test controls how time
    // passes.
    DriverSwitchHotKey both{hotKey, driver, true, [this] { return loop.now(); }};
    DriverSwitchHotKey desktopAlone{hotKey, driver, false, [this] { return loop.now(); }};
    // Called only to clear what creating and opening the driver left behind.
    told();

    testing::internal::CaptureStderr();
    // Each round follows the order of a reload, unregister and then register, so the driver first
    // receives the four zero bytes and then the combination.
    both.UnregisterSwitchHotKey();
    both.RegisterSwitchHotKey(*recorder.settings);
    EXPECT_THAT(told(), ElementsAre(cleared, shiftEscape));
    devices.setKeyboardName("Vexa Keyboard");
    // The name was set after the first registration. Moving the clock on by a name's lifetime lets
    // the next registration pick it up; the two rounds below then send four requests but name the
    // keyboard once.
    loop.runFor(KEYBOARD_NAME_LIFETIME_MS);
    for (int reload = 0; reload < 2; ++reload) {
        both.UnregisterSwitchHotKey();
        both.RegisterSwitchHotKey(*recorder.settings);
    }
    EXPECT_THAT(told(), ElementsAre(cleared, shiftEscape, cleared, shiftEscape));
    desktopAlone.UnregisterSwitchHotKey();
    desktopAlone.RegisterSwitchHotKey(*recorder.settings);
    EXPECT_THAT(told(), IsEmpty());
    // From here on the driver turns the request down. Ctrl+Q must still end up registered at the
    // desktop, and no further line may be written.
    devices.refuse(IOCTL_SET_HOT_KEY);
    customSwitch(*recorder.settings, 1, 0, VK_Q);
    both.UnregisterSwitchHotKey();
    both.RegisterSwitchHotKey(*recorder.settings);
    desktop.answerHotKeys();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Lookout: the driver reports the quick-switch hot key Shift+Esc from the keyboard \"Vexa Keyboard\"\n");
    EXPECT_THAT(desktop.hotKeys(),
                ElementsAre(HotKeyEvent{window->handle(), static_cast<int>(HOTKEY_SWITCH), MOD_CONTROL, VK_Q}))
        << "the desktop's hot key is claimed all the same";
}

TEST_F(HotKeyThroughTheShellTest, PressedTwiceItRestoresTheMaskAndAReloadBetweenKeepsSwitchMode) {
    ASSERT_TRUE(driver.Create(0));
    ASSERT_TRUE(driver.Open(VEXA_DEVICE_PATH));
    devices.clearRequests();
    EXPECT_TRUE(press(MOD_SHIFT, VK_ESCAPE));
    EXPECT_TRUE(switching.SwitchModeActive());
    // Entering switch mode sends the zero mask straight to the driver, so the recorder hears
    // nothing. Leaving it goes through the key download instead, and that difference tells the two
    // directions apart below.
    EXPECT_THAT(recorder.take(), IsEmpty());
    ASSERT_EQ(devices.requests().size(), 1u);
    EXPECT_EQ(devices.requests()[0].code, IOCTL_SET_KEY_INFO);
    EXPECT_EQ(devices.requests()[0].input, std::vector<std::uint8_t>(255, 0));

    EXPECT_TRUE(press(MOD_SHIFT, VK_ESCAPE));
    EXPECT_FALSE(switching.SwitchModeActive());
    EXPECT_THAT(recorder.take(), ElementsAre("SendButtonSetting 0"));

    EXPECT_TRUE(press(MOD_SHIFT, VK_ESCAPE));
    reload();
    EXPECT_THAT(recorder.take(), ElementsAre("LoadSettings", "SendButtonSetting 0"));
    EXPECT_TRUE(switching.SwitchModeActive()) << "a reload marks the keys but leaves switch mode on";
    // This press logs a key download, which only leaving the mode does, so the mode had indeed
    // survived the reload.
    EXPECT_TRUE(press(MOD_SHIFT, VK_ESCAPE));
    EXPECT_THAT(recorder.take(), ElementsAre("SendButtonSetting 0"));
    EXPECT_FALSE(switching.SwitchModeActive());
}

} // namespace
} // namespace vexa
