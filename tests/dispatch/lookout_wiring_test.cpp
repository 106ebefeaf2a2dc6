#include "lookout/corvid_mon.h"
#include "lookout/function_dispatcher.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/lookout/recording_services.h"
#include "tests/support/macro_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa::test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class NoForeground : public WindowCommands {
public:
    std::optional<ForegroundInfo> GetForegroundWindow() override { return std::nullopt; }
    void SendSysCommand(std::uint64_t, std::uint32_t) override {}
    void BringToFront(std::uint64_t) override {}
};

class NoSwitch : public ProfileSwitcher {
public:
    void SwitchProfile(std::int32_t, std::int32_t, std::uint32_t) override {}
};

// Lookout's main window with the real dispatcher in its service slots: driver words posted to the window
// reach the dispatcher, and the macro and automatic-switch timers run on the window itself.
class LookoutWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder.loop = &loop;
        const RecordClock clock = [this] { return static_cast<std::int64_t>(loop.now()); };
        input = createInputRecorder(clock, [this](const std::string& line) { injected.push_back(line); });
        shell = createShellRecorder(clock, [this](const std::string& line) { injected.push_back(line); });
        dispatcher = std::make_unique<CFunctionDispatcher>(
            FunctionEnvironment{*input, loop, *shell, bus, RegistryRoots{*machine, *user}, foreground, timers, recorder,
                                recorder, noSwitch, *settings, 6});
        const LookoutServices services{recorder,    recorder, recorder, recorder, recorder, dispatcher->macros(),
                                       *dispatcher, recorder, recorder, recorder, recorder};
        window = std::make_unique<CCorvidMon>(bus, loop, services, LookoutSettings{test::OPT_LAYOUT, false});
        ASSERT_TRUE(window->Create());
        recorder.take();
    }

    void post(WParam word) { bus.postMessage(window->handle(), UM_DEVICE_EVENT, word, 0); }

    VirtualLoop loop;
    LocalBus bus{loop};
    RecordingServices recorder;
    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    std::unique_ptr<Registry> machine = Registry::openInMemory();
    std::unique_ptr<Registry> user = Registry::openInMemory();
    NoForeground foreground;
    NoSwitch noSwitch;
    std::unique_ptr<CCorvidMon> window;
    MainWindowTimers timers{loop, [this] { return window.get(); }};
    std::unique_ptr<Input> input;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<CFunctionDispatcher> dispatcher;
    std::vector<std::string> injected;
};

TEST_F(LookoutWiringTest, AToggleMacroRepeatsOnTheMainWindowsTimerUntilItsKeyComesAgain) {
    assignMacro(activeRecord(*settings, 0), REPEAT_TOGGLE, {{'A', 0}});
    post(21);
    loop.runFor(100); // the play due by then ends at 160, when the key comes again
    post(21);
    loop.runFor(500);
    EXPECT_THAT(injected, ElementsAre("10 key 0x41 0x1E 0", "60 key 0x41 0x1E 0", "110 key 0x41 0x1E 0"));
    EXPECT_THAT(recorder.take(), IsEmpty());
}

// The desktop's hot key and another program's command arrive in the middle of a play of a toggle macro:
// both are handled when that play ends, before the next one begins.
TEST_F(LookoutWiringTest, WhatArrivesDuringAPlayOfAToggleMacroIsHandledBeforeTheNextPlay) {
    assignMacro(activeRecord(*settings, 0), REPEAT_TOGGLE, {{'A', 0}, {'A', 1}});
    recorder.onCall = [this](const std::string& call) { injected.push_back(std::to_string(loop.now()) + " " + call); };
    const WindowHandle lookout = window->handle();
    post(21);
    loop.arriveAt(130, [&] { bus.postMessage(lookout, WM_HOTKEY, HOTKEY_SWITCH, 0x1B0004); });
    loop.arriveAt(140, [&] { bus.postMessage(lookout, WM_COMMAND, ID_TRAY_CONFIG, 0); });
    loop.runFor(200);
    EXPECT_THAT(injected,
                ElementsAre("10 key 0x41 0x1E 0", "60 key 0x41 0x1E 2", "110 key 0x41 0x1E 0", "160 key 0x41 0x1E 2",
                            "210 OnHotKey 36873 1769476", "210 StartProgram /opt/vexa/bin/Workbench",
                            "210 key 0x41 0x1E 0", "260 key 0x41 0x1E 2"));
}

TEST_F(LookoutWiringTest, TheTrayWordsReachTheTrayIconAndTheAutomaticSwitchTimerOfTheWindow) {
    post(0xBE);
    loop.runFor(3000);
    EXPECT_THAT(recorder.take(), ElementsAre("DeleteTrayIcon")) << "the timer of the start-up is stopped";
    post(0xBD);
    loop.runFor(2000);
    EXPECT_THAT(recorder.take(), ElementsAre("AddTrayIcon", "CheckAutoSwitch"));
}

} // namespace
} // namespace vexa::test
