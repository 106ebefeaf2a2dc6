#include "lookout/corvid_mon.h"
#include "lookout/function_dispatcher.h"
#include "lookout/key_backlog.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_local.h"
#include "platform/log/debug_log.h"
#include "platform/loop/loop_virtual.h"
#include "tests/dispatch/dispatch_fixture.h"
#include "tests/lookout/recording_services.h"
#include "tests/support/macro_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace vexa::test {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reports no foreground window, so functions that act on one have no target, and its own commands
// do nothing.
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
                                recorder, noSwitch, *settings, 6, stop, noPlayers, noChoice});
        const LookoutServices services{recorder,    recorder, recorder, recorder, recorder, dispatcher->macros(),
                                       *dispatcher, recorder, recorder, recorder, recorder, recorder,
                                       recorder};
        window = std::make_unique<CCorvidMon>(bus, loop, services, LookoutSettings{test::OPT_LAYOUT, false});
        ASSERT_TRUE(window->Create());
        recorder.take();
    }

    void post(WParam word) { bus.postMessage(window->handle(), UM_DEVICE_EVENT, word, 0); }
    // As the driver's service thread reads `word` at `time`: it goes on to the window if the backlog takes it.
    void arriveFromDriver(std::uint64_t time, std::uint32_t word) {
        loop.arriveAt(time, [this, word] {
            if (recorder.backlog.Admit(word)) {
                post(word);
            }
        });
    }
    // Injected events of `line`'s kind ("key 0x41 0x1E 0") at `from` ms or later.
    std::size_t injectedFrom(std::uint64_t from, std::string_view kind) const {
        return static_cast<std::size_t>(std::count_if(injected.begin(), injected.end(), [&](const std::string& line) {
            const std::size_t blank = line.find(' ');
            return std::stoull(line.substr(0, blank)) >= from && line.substr(blank + 1) == kind;
        }));
    }

    VirtualLoop loop;
    LocalBus bus{loop};
    StopRequest stop{loop};
    RecordingServices recorder;
    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    std::unique_ptr<Registry> machine = Registry::openInMemory();
    std::unique_ptr<Registry> user = Registry::openInMemory();
    NoForeground foreground;
    NoSwitch noSwitch;
    RecordedDesktopPlayers noPlayers{[](const std::string&) {}};
    std::string noChoice;
    std::unique_ptr<CCorvidMon> window;
    MainWindowTimers timers{loop, [this] { return window.get(); }};
    std::unique_ptr<Input> input;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<CFunctionDispatcher> dispatcher;
    std::vector<std::string> injected;
};

TEST_F(LookoutWiringTest, AToggleMacroRepeatsOnTheMainWindowsTimerUntilItsKeyComesAgain) {
    // The macro has a single entry, so a play lasts 50 ms: the first tick comes at 10 and further
    // plays follow at 60 and 110.
    assignMacro(activeRecord(*settings, 0), REPEAT_TOGGLE, {{'A', 0}});
    post(21);
    loop.runFor(100); // the play due by then ends at 160, when the key comes again
    post(21);
    loop.runFor(500);
    EXPECT_THAT(injected, ElementsAre("10 key 0x41 0x1E 0", "60 key 0x41 0x1E 0", "110 key 0x41 0x1E 0"));
    // The test ends well before 2000 ms, so the automatic-switch timer running since start-up has
    // not ticked yet.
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

// 20,000 taps in 200 s, while each single key blocks the window for 100 ms: what the window has not
// taken when the burst ends is at most the backlog, and a program's message after the burst waits
// behind no more than that. The dropped presses are said once, when the backlog has drained.
TEST_F(LookoutWiringTest, ABurstOfKeysLeavesAtMostTheBacklogToBeCarriedOutLate) {
    activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    activeRecord(*settings, 0).Events[0] = {'A', 0};
    std::vector<std::string> debugLines;
    setDebugSink([&](const std::string& line) {
        if (line.find("key presses dropped") != std::string::npos) {
            debugLines.push_back(line);
        }
    });
    constexpr std::uint64_t TAPS = 20000;
    constexpr std::uint64_t BURST_END = TAPS * 10;
    for (std::uint64_t tap = 0; tap < TAPS; ++tap) {
        arriveFromDriver(tap * 10, 21);
        arriveFromDriver(tap * 10 + 5, released(21));
    }
    std::uint64_t workbenchStarted = 0;
    recorder.onCall = [&](const std::string& call) {
        if (call.starts_with("StartProgram")) {
            workbenchStarted = loop.now();
        }
    };
    loop.arriveAt(BURST_END, [&] { bus.postMessage(window->handle(), WM_COMMAND, ID_TRAY_CONFIG, 0); });
    loop.runFor(BURST_END + 20000);
    setDebugSink({});

    constexpr std::uint64_t SINGLE_KEY_MS = 100;
    EXPECT_LE(injectedFrom(BURST_END, "key 0x41 0x1E 0"), KEY_BACKLOG_LIMIT + 1);
    EXPECT_EQ(injectedFrom(0, "key 0x41 0x1E 0"), injectedFrom(0, "key 0x41 0x1E 2")) << "every press is released";
    EXPECT_GT(workbenchStarted, BURST_END);
    EXPECT_LE(workbenchStarted, BURST_END + (KEY_BACKLOG_LIMIT + 1) * SINGLE_KEY_MS);
    ASSERT_EQ(debugLines.size(), 1u);
    EXPECT_THAT(debugLines[0], ::testing::StartsWith(std::to_string(TAPS - injectedFrom(0, "key 0x41 0x1E 0")) + " "));
}

// The keyboard repeats a held macro's key while the backlog is full: the repeated presses are dropped,
// but the one release still ends the macro.
TEST_F(LookoutWiringTest, TheReleaseOfAHeldMacroEndsItWhenItsRepeatedPressesWereDropped) {
    assignMacro(activeRecord(*settings, 0), REPEAT_WHILE_HELD, {{'A', 0}, {'A', 1}});
    activeRecord(*settings, 1).FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    activeRecord(*settings, 1).Events[0] = {'B', 0};
    arriveFromDriver(0, 21);
    for (std::uint64_t press = 0; press < KEY_BACKLOG_LIMIT + 10; ++press) {
        arriveFromDriver(1 + press, 24);
        arriveFromDriver(1 + press, released(24));
    }
    arriveFromDriver(90, 21);
    arriveFromDriver(95, released(21));
    loop.runFor(20000);
    const std::size_t playsEnded = injected.size();
    loop.runFor(5000);
    EXPECT_EQ(injected.size(), playsEnded) << "the macro still plays";
    EXPECT_EQ(injectedFrom(0, "key 0x42 0x30 0"), KEY_BACKLOG_LIMIT);
}

TEST_F(LookoutWiringTest, TheTrayWordsReachTheTrayIconAndTheAutomaticSwitchTimerOfTheWindow) {
    // Creating the window has already started the switch timer. Running 3000 ms, longer than its
    // 2000 ms period, shows that this word stops it.
    post(0xBE);
    loop.runFor(3000);
    EXPECT_THAT(recorder.take(), ElementsAre("DeleteTrayIcon")) << "the timer of the start-up is stopped";
    // The new period counts from this word, so exactly one tick falls into the next 2000 ms.
    post(0xBD);
    loop.runFor(2000);
    EXPECT_THAT(recorder.take(), ElementsAre("AddTrayIcon", "CheckAutoSwitch"));
}

} // namespace
} // namespace vexa::test
