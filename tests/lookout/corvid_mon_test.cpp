/*
 * Sends messages to a CCorvidMon over an in-process bus and compares the service calls it makes,
 * recorded as text, with the expected ones in order. create() builds the window on the fixture's
 * loop, bus and recorder; deliver() posts one message, lets the loop work it off and returns the
 * calls it led to. The loop's clock is virtual, so timers are checked to the millisecond without
 * real waiting. Taking the recorded calls also empties the record, which is how tests put the
 * start-up calls aside.
 */
#include "lookout/corvid_mon.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "tests/lookout/recording_services.h"
#include "tests/loop/recording_target.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexa {
namespace {

using namespace platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The same four calls are expected at start-up and after UM_RELOAD_SETTINGS. The old hot key has
// to go before the new one is registered.
const std::vector<std::string> RELOAD{"LoadSettings", "SendButtonSetting 0", "UnregisterSwitchHotKey",
                                      "RegisterSwitchHotKey 27"};
// CloseCompanionWindows comes before these, but its argument depends on the announced window, so
// each test puts that line in front itself.
const std::vector<std::string> SHUT_DOWN_AFTER_COMPANIONS{"Close", "StopServiceThread", "DestroyLinkWindow",
                                                          "UnregisterSessionNotification", "DeleteTrayIcon"};

class CorvidMonTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder.loop = &loop;
        // This value comes back as the 27 in RELOAD's last line; the two change together.
        recorder.settings->SwitchCode[2] = 27;
    }

    CCorvidMon& create(bool startConfiguration) {
        window = std::make_unique<CCorvidMon>(bus, loop, recorder.services(),
                                              LookoutSettings{test::OPT_LAYOUT, startConfiguration});
        EXPECT_TRUE(window->Create());
        return *window;
    }

    // The first take() drops whatever was recorded earlier, so the result belongs to this message
    // alone. Posting only queues it: the handler runs inside runUntilIdle().
    std::vector<std::string> deliver(std::uint32_t message, WParam wParam, LParam lParam) {
        recorder.take();
        bus.postMessage(window->handle(), message, wParam, lParam);
        loop.runUntilIdle();
        return recorder.take();
    }

    // The order matters: the bus is built on the loop, and the window, declared last, is destroyed
    // first, while the loop, bus and recorder it was given still exist.
    VirtualLoop loop;
    LocalBus bus{loop};
    test::RecordingServices recorder;
    std::unique_ptr<CCorvidMon> window;
};

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Without a driver there is no tray icon, and Workbench is not started even when asked for, yet
// the reload and the session notification still follow.
TEST_F(CorvidMonTest, StartUpOpensTheDriverThenReloadsThenListensAndStartsTheTimer) {
    const struct {
        bool opens;
        bool startConfiguration;
        std::vector<std::string> afterOpen;
    } cases[] = {
        {true, true, {"AddTrayIcon", "StartProgram /opt/vexa/bin/Workbench"}},
        {true, false, {"AddTrayIcon"}},
        {false, true, {}},
        {false, false, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.opens ? "driver opens" : "no driver") +
                     (testCase.startConfiguration ? ", started with 1" : ""));
        recorder.openSucceeds = testCase.opens;
        CCorvidMon& created = create(testCase.startConfiguration);
        // The window's handle is part of the first line, so the expectation can be built only
        // after create(). Unescaped, the device name reads \\.\StandardVexa.
        std::vector<std::string> expected{"Create " + std::to_string(created.handle()), "Open \\\\.\\StandardVexa"};
        expected = concat(concat(expected, testCase.afterOpen), RELOAD);
        expected.push_back("RegisterSessionNotification");
        EXPECT_THAT(recorder.take(), ElementsAreArray(expected));
        EXPECT_EQ(bus.findWindow("CCorvidMon", "VexaLookout"), created.handle());
        EXPECT_EQ(created.languageFile(), "/opt/vexa/share/Strings.xml");
        // Assigning a new window in create() would destroy this one only after the next was built,
        // and findWindow() could then meet two of the same name.
        window.reset();
    }
}

TEST_F(CorvidMonTest, AutomaticSwitchIsCheckedEveryTwoSecondsFromCreation) {
    create(false);
    recorder.take();
    recorder.times.clear();
    // Ticks fall at 2000, 4000 and 6000; stopping at 6500, well short of 8000, makes it exactly
    // three.
    loop.runFor(6500);
    EXPECT_THAT(recorder.take(), ElementsAre("CheckAutoSwitch", "CheckAutoSwitch", "CheckAutoSwitch"));
    EXPECT_THAT(recorder.times, ElementsAre(2000, 4000, 6000));
}

TEST_F(CorvidMonTest, EveryMessageOfTheTableReachesItsHandler) {
    create(false);
    const std::string workbench = "StartProgram /opt/vexa/bin/Workbench";
    // The rows run in order on one window, so none may close it. An empty list means that no
    // service is called. Some values show how parameters are read: 0x8000'002A must arrive
    // unsigned, as 2147483690, and 0x0001'6000 still configures because only the low 16 bits name
    // the command. The hot key's 0x1B0004 is passed on whole as 1769476, with the key code 27 in
    // its upper half.
    const struct {
        const char* name;
        std::uint32_t message;
        WParam wParam;
        LParam lParam;
        std::vector<std::string> expected;
    } rows[] = {
        {"tray double click", UM_TRAY_NOTIFY, 1, 0x203, {workbench}},
        {"tray right button", UM_TRAY_NOTIFY, 1, 0x204, {"ShowTrayMenu"}},
        {"tray left button up", UM_TRAY_NOTIFY, 1, 0x202, {}},
        {"tray mouse move", UM_TRAY_NOTIFY, 1, 0x200, {}},
        {"reload as Workbench sends it", UM_RELOAD_SETTINGS, 7, 0, RELOAD},
        {"reload with wParam 0", UM_RELOAD_SETTINGS, 0, 0, RELOAD},
        {"reload with every bit set", UM_RELOAD_SETTINGS, ~WParam{0}, -1, RELOAD},
        {"device event", UM_DEVICE_EVENT, 0x8000'002A, 0, {"ProcessMouseEvent 2147483690"}},
        {"tray menu: configure", WM_COMMAND, ID_TRAY_CONFIG, 0, {workbench}},
        {"configure with a notification code", WM_COMMAND, 0x0001'6000, 0, {workbench}},
        {"unknown command", WM_COMMAND, 0x6002, 0, {}},
        {"automatic switch timer", WM_TIMER, TIMER_AUTOSWITCH, 0, {"CheckAutoSwitch"}},
        {"macro hold timer", WM_TIMER, TIMER_MACRO_HOLD, 0, {"OnMacroTimer 1001"}},
        {"macro toggle timer", WM_TIMER, TIMER_MACRO_TOGGLE, 0, {"OnMacroTimer 1002"}},
        {"unknown timer", WM_TIMER, 77, 0, {}},
        {"hot key", WM_HOTKEY, HOTKEY_SWITCH, 0x1B0004, {"OnHotKey 36873 1769476"}},
        {"session locked", WM_WTSSESSION_CHANGE, 7, 1, {"OnSessionChange 7"}},
        {"creation from outside", WM_CREATE, 0, 0, {}},
        {"destruction from outside", WM_DESTROY, 0, 0, {}},
        {"unknown message", 0x7FFF, 1, 2, {}},
    };
    for (const auto& row : rows) {
        EXPECT_THAT(deliver(row.message, row.wParam, row.lParam), ElementsAreArray(row.expected)) << row.name;
    }
    // Sent rather than posted, since only sendMessage() hands back the handler's result.
    EXPECT_EQ(bus.sendMessage(window->handle(), UM_RELOAD_SETTINGS, 7, 0), 1) << "a reload answers 1";
    EXPECT_NE(bus.findWindow(std::nullopt, "VexaLookout"), 0u) << "still running after WM_DESTROY from outside";
}

TEST_F(CorvidMonTest, AnnouncedWorkbenchWindowIsAnsweredAndForgottenOnZero) {
    create(false);
    test::RecordingTarget workbench(loop);
    const WindowHandle workbenchWindow = bus.createWindow(workbench, "Dialog", "Workbench");

    // wParam carries the handle of the window that announces itself, and the reply goes to that
    // window.
    deliver(UM_CONFIG_WINDOW, workbenchWindow, 0);
    ASSERT_EQ(workbench.entries.size(), 1u);
    EXPECT_EQ(workbench.entries[0].message, UM_CONFIG_REPLY);
    EXPECT_EQ(workbench.entries[0].wParam, ~WParam{0}) << "the reply value -1";
    EXPECT_EQ(window->configWindow(), workbenchWindow);

    deliver(UM_CONFIG_WINDOW, 0, 0);
    EXPECT_EQ(workbench.entries.size(), 1u) << "no answer to 0";
    EXPECT_EQ(window->configWindow(), 0u);

    deliver(UM_CONFIG_WINDOW, 0xDEAD'0000'0001, 0);
    EXPECT_EQ(window->configWindow(), 0xDEAD'0000'0001u) << "a window that does not exist is kept all the same";
    // Forgetting the made-up handle again is what makes the shut-down below report 0.
    deliver(UM_CONFIG_WINDOW, 0, 0);
    window->DestroyWindow();
    EXPECT_THAT(recorder.take(), ElementsAreArray(concat({"CloseCompanionWindows 0"}, SHUT_DOWN_AFTER_COMPANIONS)));
}

TEST_F(CorvidMonTest, ExitWaitsOneSecondThenShutsDownInOrderAndEndsTheLoop) {
    create(false);
    test::RecordingTarget workbench(loop);
    const WindowHandle workbenchWindow = bus.createWindow(workbench, "Dialog", "Workbench");
    deliver(UM_CONFIG_WINDOW, workbenchWindow, 0);
    // Moves the clock to 500, so that the one-second wait ends at 1500, a time that no two-second
    // tick shares.
    loop.runFor(500);
    recorder.take();
    recorder.times.clear();

    bus.postMessage(window->handle(), WM_COMMAND, ID_TRAY_EXIT, 0);
    // This double click is queued behind the exit and would start Workbench if it were still
    // handled.
    bus.postMessage(window->handle(), UM_TRAY_NOTIFY, 1, 0x203);
    // Long enough for several ticks of the two-second timer, had it outlived the window.
    loop.runFor(10000);

    EXPECT_THAT(recorder.calls, ElementsAreArray(concat({"CloseCompanionWindows " + std::to_string(workbenchWindow)},
                                                        SHUT_DOWN_AFTER_COMPANIONS)))
        << "nothing after the window is gone: no tray click, no timer tick";
    EXPECT_EQ(recorder.times.front(), 1500u);
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_EQ(bus.findWindow(std::nullopt, "VexaLookout"), 0u);
}

TEST_F(CorvidMonTest, TimerDueDuringABlockingHandlerFiresOnceAfterIt) {
    create(false);
    // The hook runs inside the recorded call, so the sleep holds up the handler itself. The
    // message is handled at 1000 and the clock stands at 10000 when it returns, with the ticks of
    // 2000, 4000, 6000 and 8000 gone by.
    recorder.onCall = [&](const std::string& call) {
        if (call.starts_with("ProcessMouseEvent")) {
            loop.sleep(9000); // a long macro
        }
    };
    recorder.take();
    recorder.times.clear();
    loop.runFor(1000);
    bus.postMessage(window->handle(), UM_DEVICE_EVENT, 5, 0);
    bus.postMessage(window->handle(), UM_RELOAD_SETTINGS, 7, 0);
    loop.runFor(2000); // the clock passes 10000 inside the handler, the runs ends at 10000
    EXPECT_THAT(recorder.take(), ElementsAreArray(concat(concat({"ProcessMouseEvent 5"}, RELOAD), {"CheckAutoSwitch"})))
        << "the queued reload first, then one tick for the four missed";
    // From 10000 to 12000 just one tick is due; missed ticks that had been saved up would show
    // here as further calls.
    loop.runFor(2000);
    EXPECT_THAT(recorder.take(), ElementsAre("CheckAutoSwitch"));
}

} // namespace
} // namespace vexa
