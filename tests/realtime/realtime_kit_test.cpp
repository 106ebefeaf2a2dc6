#include "platform/log/debug_log.h"
#include "platform/realtime/realtime_kit.h"
#include "tests/realtime/realtime_kit_standin.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa::platform {
namespace {

// A system bus of the test's own: the machine's is never asked.
class RealtimeKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_bus.running()) {
            GTEST_SKIP() << "dbus-daemon is not installed or did not start";
        }
        // Lines can come from the asking threads, hence the lock here and in lines().
        setDebugSink([this](const std::string& line) {
            std::lock_guard lock(m_linesMutex);
            m_lines.push_back(line);
        });
    }

    // The sink captures the fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { setDebugSink({}); }

    void startKit() { ASSERT_TRUE(m_bus.startRealtimeKit()); }

    struct Asked {
        pid_t thread = 0;
        bool granted = false;
        bool realtime = false;
        int policy = -1;
    };

    // A thread of its own asks, and answers what it saw.
    static Asked askFromAThread() {
        Asked asked;
        std::thread([&asked] {
            const RealtimeThread realtime("test thread");
            // Linux reports the reset-on-fork flag mixed into the policy, so it is masked out to
            // compare with plain values such as SCHED_OTHER. The answers are taken while the
            // RealtimeThread is alive.
            asked = {gettid(), realtime.granted(), runsRealtime(), sched_getscheduler(0) & ~SCHED_RESET_ON_FORK};
        }).join();
        return asked;
    }

    std::vector<std::string> lines() {
        std::lock_guard lock(m_linesMutex);
        return m_lines;
    }

    test::PrivateSystemBus m_bus;
    // Bound to a member of m_bus, so it has to be declared after it.
    test::RealtimeKitStandIn& m_kit = m_bus.kit;
    std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
};

TEST_F(RealtimeKitTest, AsksForTheCallingThreadAtTheLowPriorityWithTheLimitSetFirst) {
    startKit();
    const Asked asked = askFromAThread();
    EXPECT_TRUE(asked.granted);
    const std::vector<test::RealtimeKitStandIn::Call> calls = m_kit.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].process, static_cast<quint64>(getpid()));
    EXPECT_EQ(calls[0].thread, static_cast<quint64>(asked.thread));
    EXPECT_EQ(calls[0].priority, REALTIME_PRIORITY);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
    // The limit counts microseconds and belongs to the whole process, so an earlier test may have
    // lowered it: at most 200000, with the soft limit at most half of the hard one.
    EXPECT_LE(limit.rlim_max, 200000u);
    EXPECT_LE(limit.rlim_cur, limit.rlim_max / 2);
    EXPECT_TRUE(lines().empty());
}

TEST_F(RealtimeKitTest, ARefusalLeavesEveryThreadAsItWasAndSaysSoOnce) {
    m_kit.refuse = true;
    startKit();
    for (int i = 0; i < 3; ++i) {
        const Asked asked = askFromAThread();
        EXPECT_FALSE(asked.granted);
        EXPECT_FALSE(asked.realtime);
        EXPECT_EQ(asked.policy, SCHED_OTHER);
    }
    EXPECT_EQ(m_kit.calls().size(), 3u);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("no real-time scheduling for the test thread (refused: not allowed)"), std::string::npos)
        << lines()[0];
}

TEST_F(RealtimeKitTest, WithoutRealtimeKitOnTheBusTheThreadRunsAsBeforeWithOneLine) {
    EXPECT_FALSE(askFromAThread().granted);
    EXPECT_FALSE(askFromAThread().granted);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("RealtimeKit does not answer"), std::string::npos) << lines()[0];
}

TEST_F(RealtimeKitTest, AThreadRunningPastItsLimitIsDroppedToNormalAndTheProgramGoesOn) {
    m_kit.grant = true;
    m_kit.rttimeMax = 20000; // 10 ms of real-time work without a sleep sends SIGXCPU
    startKit();
    bool granted = false;
    bool dropped = false;
    std::thread([&] {
        const RealtimeThread realtime("test thread");
        granted = realtime.granted() && runsRealtime();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The loop spins without sleeping because a blocking call would reset the real-time count.
        // The deadline ends it if the drop does not come, and a thread that was not granted skips
        // it.
        while (granted && runsRealtime() && std::chrono::steady_clock::now() < deadline) {
        }
        dropped = !runsRealtime();
    }).join();
    // The skip stands outside the thread because GTEST_SKIP only returns from the function it is
    // in.
    if (!granted) {
        GTEST_SKIP() << "this machine lets no test thread run real-time";
    }
    EXPECT_TRUE(dropped);
}

} // namespace
} // namespace vexa::platform
