#include "platform/loop/loop_qt.h"
#include "tests/loop/recording_target.h"
#include "tests/support/eventually.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace vexa::platform {
namespace {

using test::RecordingTarget;
using ::testing::ElementsAre;

TEST(QtLoopTest, WorkPostedFromAnotherThreadRunsOnTheLoopThreadInOrder) {
    QtLoop loop;
    const std::thread::id loopThread = std::this_thread::get_id();
    std::vector<int> received;
    bool allOnLoopThread = true;
    std::thread poster([&] {
        for (int index = 0; index < 100; ++index) {
            loop.post([&, index] {
                allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
                received.push_back(index);
                if (index == 99) {
                    loop.quit(0);
                }
            });
        }
    });
    EXPECT_EQ(loop.run(), 0);
    poster.join();
    ASSERT_EQ(received.size(), 100u);
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_TRUE(allOnLoopThread);
}

// The same rules as on the virtual clock, on real time: after a handler that blocked for many
// intervals, queued work runs first and then the timer ticks once, not once per missed interval.
TEST(QtLoopTest, BlockedTimerFiresOnceAfterQueuedWork) {
    QtLoop loop;
    RecordingTarget window(loop);
    std::vector<std::string> order;
    std::uint64_t blockEnd = 0;
    window.onMessage = [&](std::uint32_t, WParam) {
        order.push_back("tick");
        if (order.size() == 1) {
            loop.post([&] {
                loop.sleep(100);
                blockEnd = loop.now();
                loop.post([&] { order.push_back("queued"); });
            });
        }
        if (loop.now() > blockEnd + 60 && blockEnd != 0) {
            loop.quit(0);
        }
    };
    loop.SetTimer(&window, 1, 10);
    loop.run();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "tick");
    EXPECT_EQ(order[1], "queued");
    const auto ticks = window.timesOf(WM_TIMER, 1);
    const auto burst = std::count_if(ticks.begin(), ticks.end(), [&](auto time) { return time < blockEnd + 5; });
    EXPECT_EQ(burst, 2) << "the tick before the block and one right after it";
}

// A pipe whose reading end is readable once something is written to it.
class Pipe {
public:
    Pipe() { EXPECT_EQ(pipe2(m_ends, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe() {
        close(m_ends[0]);
        close(m_ends[1]);
    }
    int readEnd() const { return m_ends[0]; }
    void write() const { EXPECT_EQ(::write(m_ends[1], "m", 1), 1); }
    void drain() const {
        char byte = 0;
        while (::read(m_ends[0], &byte, 1) == 1) {
        }
    }

private:
    int m_ends[2] = {-1, -1};
};

// Messages of other programs come through descriptors the loop watches; the desktop's events, the tray
// and signals may come through Qt's own loop. Whatever arrives while a handler waits is queued in the
// order it came, behind what came before and ahead of what comes later.
TEST(QtLoopTest, WhatArrivesWhileAHandlerWaitsIsQueuedInTheOrderItCame) {
    QtLoop loop;
    std::vector<std::string> order;
    Pipe watched;
    loop.watch(watched.readEnd(), [&] {
        watched.drain();
        loop.post([&] { order.push_back("through a watched descriptor"); });
    });
    Pipe throughQt;
    QSocketNotifier notifier(throughQt.readEnd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        throughQt.drain();
        loop.post([&] { order.push_back("through Qt's loop"); });
    });
    loop.post([&] {
        throughQt.write();
        loop.sleep(20);
        watched.write();
        loop.sleep(20);
        loop.post([&] {
            order.push_back("posted after both");
            loop.quit(0);
        });
    });
    QTimer::singleShot(5000, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_THAT(order, ElementsAre("through Qt's loop", "through a watched descriptor", "posted after both"));
}

// A handler busy without waiting reads nothing. Another program's message that came before a driver
// event posted from the driver's thread is still handled first: the driver's events join the queue only
// after Qt's loop has read the watched descriptors.
TEST(QtLoopTest, AMessageSentBeforeADriverEventWhileAHandlerIsBusyIsHandledFirst) {
    QtLoop loop;
    std::vector<std::string> order;
    Pipe watched;
    loop.watch(watched.readEnd(), [&] {
        watched.drain();
        loop.post([&] { order.push_back("message"); });
    });
    loop.post([&] {
        watched.write();
        std::thread driver([&] {
            loop.post([&] {
                order.push_back("driver event");
                loop.quit(0);
            });
        });
        driver.join();
    });
    QTimer::singleShot(5000, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_THAT(order, ElementsAre("message", "driver event"));
}

// A repeating timer whose every tick takes longer than its period is always due; a message that came
// during a tick is still handled before the next one, as a key press is between two plays of a macro.
TEST(QtLoopTest, AMessageThatCameDuringATickIsHandledBeforeTheNextTick) {
    QtLoop loop;
    RecordingTarget window(loop);
    std::vector<std::string> order;
    Pipe watched;
    loop.watch(watched.readEnd(), [&] {
        watched.drain();
        loop.post([&] {
            order.push_back("message");
            loop.KillTimer(&window, 1);
            loop.quit(0);
        });
    });
    window.onMessage = [&](std::uint32_t, WParam) {
        order.push_back("tick");
        if (order.size() == 1) {
            watched.write();
        }
        loop.sleep(30);
    };
    loop.SetTimer(&window, 1, 10);
    QTimer::singleShot(10000, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_THAT(order, ElementsAre("tick", "message"));
}

TEST(QtLoopTest, QuitFromWorkThatWasQueuedBeforeRunEndsRunAndLeavesTheRestQueued) {
    QtLoop loop;
    std::vector<int> ran;
    loop.post([&] {
        ran.push_back(1);
        loop.quit(3);
    });
    loop.post([&] {
        ran.push_back(2);
        loop.quit(4);
    });
    EXPECT_EQ(loop.run(), 3);
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(loop.run(), 4);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(QtLoopTest, KillTimerReportsWhetherTheTimerExisted) {
    QtLoop loop;
    RecordingTarget window(loop);
    EXPECT_FALSE(loop.KillTimer(&window, 1));
    EXPECT_TRUE(loop.SetTimer(&window, 1, 1000));
    EXPECT_TRUE(loop.KillTimer(&window, 1));
    EXPECT_FALSE(loop.KillTimer(&window, 1));
}

// The watcher ends its own watch after the second byte: the third is never read.
TEST(QtLoopTest, AWatchedDescriptorIsReadOnTheLoopThreadUntilItIsUnwatched) {
    QtLoop loop;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    const std::thread::id loopThread = std::this_thread::get_id();
    std::string read;
    std::atomic<std::size_t> taken{0};
    bool allOnLoopThread = true;
    loop.watch(ends[0], [&] {
        allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
        char byte = 0;
        while (::read(ends[0], &byte, 1) == 1) {
            read += byte;
        }
        taken = read.size();
        if (read.size() == 2) {
            loop.unwatch(ends[0]);
            QTimer::singleShot(50, [&] { loop.quit(0); });
        }
    });
    // Each byte goes once the one before has been read, so that each arrives on its own; the third
    // after the watch has ended.
    std::thread writer([&] {
        for (const char byte : {'a', 'b', 'c'}) {
            const std::size_t before = std::min<std::size_t>(static_cast<std::size_t>(byte - 'a'), 2);
            EXPECT_TRUE(test::eventually([&] { return taken >= before; },
                                         {std::chrono::seconds(5), std::chrono::milliseconds(1)}));
            EXPECT_EQ(write(ends[1], &byte, 1), 1);
        }
    });
    EXPECT_EQ(loop.run(), 0);
    writer.join();
    EXPECT_EQ(read, "ab");
    EXPECT_TRUE(allOnLoopThread);
    close(ends[0]);
    close(ends[1]);
}

// What a watcher reads during a sleep can end it: the stop signal does, so that a long wait does not
// hold Lookout's end back.
TEST(QtLoopTest, AWatcherCanEndTheSleepInProgress) {
    QtLoop loop;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    loop.watch(ends[0], [&] {
        char byte = 0;
        while (::read(ends[0], &byte, 1) == 1) {
        }
        loop.interruptSleep();
    });
    std::uint64_t slept = 0;
    loop.post([&] {
        const std::uint64_t start = loop.now();
        const char byte = 1;
        EXPECT_EQ(write(ends[1], &byte, 1), 1);
        loop.sleep(600000);
        slept = loop.now() - start;
        loop.quit(0);
    });
    EXPECT_EQ(loop.run(), 0);
    EXPECT_LT(slept, 600000u);
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace vexa::platform
