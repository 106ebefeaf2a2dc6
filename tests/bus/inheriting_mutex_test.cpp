#include "platform/bus/inheriting_mutex.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace vexa::platform {
namespace {

using Clock = std::chrono::steady_clock;

// The priority the scheduler gives `thread` now, inherited ones included: below 0 while it runs
// real-time.
int effectivePriority(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the name, which may hold anything, from the state (field 3) on; priority is field 18.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int index = 3; index <= 18 && fields >> field; ++index) {
    }
    return std::stoi(field);
}

// Holds the mutex on a thread of its own until released.
class Holder {
public:
    explicit Holder(InheritingMutex& mutex)
        : m_thread([this, &mutex] {
              std::unique_lock lock(m_stateMutex);
              mutex.lock();
              m_tid = gettid();
              m_changed.notify_all();
              m_changed.wait(lock, [this] { return m_released; });
              mutex.unlock();
          }) {
        std::unique_lock lock(m_stateMutex);
        m_changed.wait(lock, [this] { return m_tid != 0; });
    }
    ~Holder() {
        release();
        m_thread.join();
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    pid_t tid() const { return m_tid; }
    void release() {
        const std::lock_guard lock(m_stateMutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_stateMutex;
    std::condition_variable m_changed;
    pid_t m_tid = 0;
    bool m_released = false;
    std::thread m_thread;
};

TEST(InheritingMutexTest, ATimedLockGivesUpAtItsDeadlineAndTakesTheLockOnceFree) {
    InheritingMutex mutex;
    {
        Holder holder(mutex);
        const auto deadline = Clock::now() + std::chrono::milliseconds(20);
        EXPECT_FALSE(mutex.try_lock_until(deadline));
        EXPECT_GE(Clock::now(), deadline) << "it waited for the deadline";
        EXPECT_FALSE(mutex.try_lock());
        holder.release();
        ASSERT_TRUE(mutex.try_lock_until(Clock::now() + std::chrono::seconds(5)));
        mutex.unlock();
    }
    ASSERT_TRUE(mutex.try_lock());
    mutex.unlock();
}

// The holder at normal priority runs real-time while a real-time thread waits for the lock, and at its
// own priority again once it lets go.
TEST(InheritingMutexTest, TheHolderRunsAtThePriorityOfARealTimeWaiter) {
    InheritingMutex mutex;
    Holder holder(mutex);
    const int own = effectivePriority(holder.tid());
    ASSERT_GE(own, 0);
    std::atomic<int> waiter{0}; // 1: waiting real-time, -1: no right to real-time scheduling
    std::thread waiting([&] {
        const sched_param lowest{sched_get_priority_min(SCHED_FIFO)};
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &lowest) != 0) {
            waiter = -1;
            return;
        }
        waiter = 1;
        mutex.lock();
        mutex.unlock();
    });
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (waiter == 0 || (waiter == 1 && effectivePriority(holder.tid()) >= 0 && Clock::now() < deadline)) {
        std::this_thread::yield();
    }
    const int inherited = effectivePriority(holder.tid());
    holder.release();
    waiting.join();
    if (waiter == -1) {
        GTEST_SKIP() << "this process may not run a thread real-time";
    }
    EXPECT_LT(inherited, 0);
}

} // namespace
} // namespace vexa::platform
