/*
 * Runs a message loop on its virtual clock and checks which handlers ran, in what order and at
 * what time. A test sets timers, posts work or schedules arrivals, lets the loop run for a span,
 * until idle or until it is told to quit, and then compares the window's recorded ticks or its own
 * list of events. gtest builds a new fixture for every test, so the clock starts again at 0 and
 * the expected times are exact. A sleep inside a handler moves the clock without letting other
 * handlers in, which is how the tests make timers late.
 */
#include "platform/loop/loop_virtual.h"
#include "tests/loop/recording_target.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vexa::platform {
namespace {

using test::RecordingTarget;
using ::testing::ElementsAre;

class VirtualLoopTest : public ::testing::Test {
protected:
    // The loop is declared before the window because the window is built on it and has to be
    // destroyed first.
    VirtualLoop loop;
    RecordingTarget window{loop};
};

TEST_F(VirtualLoopTest, TimerTicksAtItsIntervalOnTheVirtualClock) {
    loop.SetTimer(&window, 500, 2000);
    loop.runFor(6500);
    // The fourth tick would be due at 8000, past the end, but the clock still goes on to 6500.
    EXPECT_THAT(window.timesOf(WM_TIMER, 500), ElementsAre(2000, 4000, 6000));
    EXPECT_EQ(loop.now(), 6500u);
}

TEST_F(VirtualLoopTest, TimerThatFellDueDuringABlockingHandlerFiresOnceAfterIt) {
    loop.SetTimer(&window, 1001, 10);
    loop.runFor(5);
    loop.post([this] { loop.sleep(95); }); // blocks from 5 to 100: nine ticks were missed
    loop.runFor(120);
    // The next period counts from the late tick at 100, not from the missed times. The second run
    // starts at 5 and so ends at 125, which leaves 130 out.
    EXPECT_THAT(window.timesOf(WM_TIMER, 1001), ElementsAre(100, 110, 120));
}

TEST_F(VirtualLoopTest, ARunEndsWhenATimerThatBlocksLongerThanItsPeriodPassesTheEnd) {
    // Each tick blocks for ten periods, so the next one is overdue as soon as the handler returns.
    window.onMessage = [this](std::uint32_t, WParam) { loop.sleep(100); };
    loop.SetTimer(&window, 1002, 10);
    // A tick belongs to the run if its due time lies within it, even if the clock is already past
    // the end. The tick at 210 makes the next one due at 220, within 250; the tick at 310 makes it
    // due at 320, so the run stops once that handler has slept until 410.
    loop.runFor(250); // the tick due at 220 still comes, late, at 310
    EXPECT_THAT(window.timesOf(WM_TIMER, 1002), ElementsAre(10, 110, 210, 310));
    EXPECT_EQ(loop.now(), 410u);
    // The overdue tick comes at 410. Its handler sleeps until 510, yet the tick due at 420 is left
    // for a later run, or this call would never return.
    loop.runUntilIdle();
    EXPECT_THAT(window.timesOf(WM_TIMER, 1002), ElementsAre(10, 110, 210, 310, 410));
}

TEST_F(VirtualLoopTest, QueuedWorkComesBeforeADueTimerTick) {
    std::vector<std::string> order;
    window.onMessage = [&](std::uint32_t, WParam) {
        order.push_back("tick");
        // The count includes the entry just added, so only the first tick posts.
        if (std::count(order.begin(), order.end(), "tick") == 1) {
            loop.post([&] { order.push_back("posted by the first tick"); });
        }
    };
    loop.SetTimer(&window, 1, 10);
    loop.post([&] {
        order.push_back("first");
        loop.sleep(25);
        loop.post([&] { order.push_back("posted while blocked"); });
    });
    loop.runFor(40); // the block ends at 25, the ticks come at 25 and 35
    EXPECT_THAT(order, ElementsAre("first", "posted while blocked", "tick", "posted by the first tick", "tick"));
}

// What happens outside (another program posts) at its time, also in the middle of a handler's wait: it
// is queued behind what came before it, and a timer that fell due meanwhile ticks after all of it.
TEST_F(VirtualLoopTest, WhatArrivesWhileAHandlerWaitsIsQueuedAtItsTimeBehindWhatCameBefore) {
    std::vector<std::string> order;
    const auto arrival = [&](const std::string& name) {
        // The name is captured by value because the callable runs long after the argument is gone.
        // The arrival time is taken here and the handling time in the posted work, so the two can
        // differ.
        return [&, name] {
            const std::string at = std::to_string(loop.now());
            loop.post([&, name, at] {
                order.push_back(name + " arrived at " + at + ", handled at " + std::to_string(loop.now()));
            });
        };
    };
    window.onMessage = [&](std::uint32_t, WParam) { order.push_back("tick at " + std::to_string(loop.now())); };
    // Due at 50, in the handler's second sleep, the timer ticks at 100; its next tick, at 150,
    // falls after the run's end at 130.
    loop.SetTimer(&window, 1, 50);
    loop.post([&] {
        loop.sleep(40);
        loop.post([&] { order.push_back("posted by the handler at 40"); });
        loop.sleep(60);
    });
    loop.arriveAt(30, arrival("first"));
    loop.arriveAt(70, arrival("second"));
    // Same time as the arrival before it: the order of scheduling decides.
    loop.arriveAt(70, arrival("third"));
    loop.arriveAt(120, arrival("fourth"));
    loop.runFor(130);
    EXPECT_THAT(order, ElementsAre("first arrived at 30, handled at 100", "posted by the handler at 40",
                                   "second arrived at 70, handled at 100", "third arrived at 70, handled at 100",
                                   "tick at 100", "fourth arrived at 120, handled at 120"));
}

// An interruption ends the sleep in progress at its own time; one that comes while nobody sleeps
// shortens no later sleep.
TEST_F(VirtualLoopTest, AnInterruptionEndsTheSleepInProgressOnly) {
    std::vector<std::uint64_t> woke;
    loop.arriveAt(10, [&] { loop.interruptSleep(); });
    loop.post([&] {
        loop.sleep(1000);
        woke.push_back(loop.now());
    });
    loop.runUntilIdle();
    // Nobody sleeps here. If the call were remembered, the next sleep would end at once and the
    // second entry would be 10 instead of 110.
    loop.interruptSleep();
    loop.post([&] {
        loop.sleep(100);
        woke.push_back(loop.now());
    });
    loop.runUntilIdle();
    EXPECT_THAT(woke, ElementsAre(10, 110));
}

TEST_F(VirtualLoopTest, KillTimerReportsWhetherTheTimerExisted) {
    RecordingTarget other(loop);
    loop.SetTimer(&window, 7, 100);
    loop.SetTimer(&other, 7, 100);
    EXPECT_FALSE(loop.KillTimer(&window, 8)) << "never set";
    EXPECT_TRUE(loop.KillTimer(&window, 7));
    EXPECT_FALSE(loop.KillTimer(&window, 7)) << "already killed";
    loop.runFor(100);
    EXPECT_TRUE(window.entries.empty());
    EXPECT_THAT(other.timesOf(WM_TIMER, 7), ElementsAre(100)) << "the same id of another window is its own timer";
}

TEST_F(VirtualLoopTest, SettingARunningTimerAgainRestartsIt) {
    loop.SetTimer(&window, 3, 100);
    loop.runFor(60);
    loop.SetTimer(&window, 3, 100);
    // This run covers 60 to 260, its end included. Without the restart the ticks would come at 100
    // and 200.
    loop.runFor(200);
    EXPECT_THAT(window.timesOf(WM_TIMER, 3), ElementsAre(160, 260));
}

TEST_F(VirtualLoopTest, TimerKilledInItsOwnTickStops) {
    // The timer still counts as existing during its own tick, so the kill succeeds, and it must
    // not be armed again when the handler returns.
    window.onMessage = [&](std::uint32_t, WParam id) { EXPECT_TRUE(loop.KillTimer(&window, id)); };
    loop.SetTimer(&window, 9, 50);
    loop.runFor(500);
    EXPECT_THAT(window.timesOf(WM_TIMER, 9), ElementsAre(50));
}

TEST_F(VirtualLoopTest, IntervalsBelowTheMinimumRunAtTheMinimum) {
    loop.SetTimer(&window, 1, 0);
    loop.runFor(30);
    EXPECT_THAT(window.timesOf(WM_TIMER, 1), ElementsAre(10, 20, 30));
    EXPECT_FALSE(loop.SetTimer(nullptr, 1, 10));
}

TEST_F(VirtualLoopTest, TimersDueTogetherFireInTheOrderTheyWereSet) {
    // Id 2 is set first, so an order by id would fail here.
    loop.SetTimer(&window, 2, 100);
    loop.SetTimer(&window, 1, 100);
    loop.runFor(100);
    ASSERT_EQ(window.entries.size(), 2u);
    EXPECT_EQ(window.entries[0].wParam, 2u);
    EXPECT_EQ(window.entries[1].wParam, 1u);
}

TEST_F(VirtualLoopTest, KillTimersStopsEveryTimerOfAWindow) {
    loop.SetTimer(&window, 1, 10);
    loop.SetTimer(&window, 2, 10);
    loop.killTimers(&window);
    loop.runFor(100);
    EXPECT_TRUE(window.entries.empty());
}

TEST_F(VirtualLoopTest, RunEndsWithTheCodeGivenToQuit) {
    loop.SetTimer(&window, 1, 1000);
    window.onMessage = [&](std::uint32_t, WParam) {
        if (loop.now() == 3000) {
            loop.quit(4);
        }
    };
    // This run has no end time; the quit in the third tick, at 3000, ends it.
    EXPECT_EQ(loop.run(), 4);
    EXPECT_EQ(loop.now(), 3000u);
}

TEST_F(VirtualLoopTest, AWatchedDescriptorIsReadWhenNothingIsQueuedAndNotOnceUnwatched) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    std::vector<std::string> order;
    loop.watch(ends[0], [&] {
        char byte = 0;
        // The pipe is non-blocking, so a read from the empty pipe fails and ends the loop instead
        // of hanging the test.
        while (read(ends[0], &byte, 1) == 1) {
            order.push_back(std::string("read ") + byte);
        }
    });
    ASSERT_EQ(write(ends[1], "a", 1), 1);
    loop.post([&] { order.push_back("queued"); });
    loop.runUntilIdle();
    loop.unwatch(ends[0]);
    // This byte stays in the pipe: the run below would read it if the descriptor were still
    // watched.
    ASSERT_EQ(write(ends[1], "b", 1), 1);
    loop.runFor(100);
    EXPECT_THAT(order, ElementsAre("queued", "read a"));
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace vexa::platform
