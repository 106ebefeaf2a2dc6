#pragma once

// A loop on a virtual clock for tests: waits advance the clock at once, and timers fire exactly when
// the clock reaches them, so a test of timed behaviour is deterministic and takes no real time. Watched
// descriptors are looked at whenever nothing else is to be done, before the clock moves on. What the
// world outside does at a given time (another program posts, the driver's thread reports a key) is
// set up with arriveAt(), and happens at that time even while a handler waits.

#include "platform/loop/dispatcher.h"
#include "platform/loop/loop.h"

#include <atomic>
#include <functional>
#include <map>

namespace vexa::platform {

class VirtualLoop : public Loop {
public:
    void post(std::function<void()> task) override;
    bool SetTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs) override;
    bool KillTimer(MessageTarget* target, WParam id) override;
    void killTimers(MessageTarget* target) override;
    void watch(int fd, std::function<void()> readable) override;
    void unwatch(int fd) override;
    void sleep(std::uint32_t ms) override;
    void interruptSleep() override;
    std::uint64_t now() const override;
    int run() override;
    void quit(int code) override;

    // Runs `arrival` when the clock reaches `time`, also in the middle of a handler's wait, as another
    // thread or program acts while the loop's thread is busy. Like them it only queues (posts). Arrivals
    // of the same time come in the order they were set up; one at an instant that has passed comes at once.
    void arriveAt(std::uint64_t time, std::function<void()> arrival);

    // Delivers everything queued and every timer due at the present time, without moving the clock.
    void runUntilIdle();
    // Lets `ms` of virtual time pass, delivering what falls due on the way (quit() ends it early). When a
    // handler blocks past the end, what was queued meanwhile and the timers due by the end still come.
    void runFor(std::uint64_t ms);
    bool quitRequested() const { return m_quit; }

private:
    void runUntil(std::uint64_t end);
    // Lets the arrivals due by `time` happen, each at its own time, until one interrupts a sleep.
    void arriveUntil(std::uint64_t time);
    // Calls the watchers of descriptors that are readable now, without waiting; false when none was.
    bool deliverReadable();

    Dispatcher m_dispatcher;
    std::map<int, std::function<void()>> m_watches;
    std::multimap<std::uint64_t, std::function<void()>> m_arrivals; // by time, then in the order set up
    std::atomic<std::uint64_t> m_now{0};
    bool m_sleeping = false;
    bool m_sleepInterrupted = false;
    bool m_quit = false;
    int m_exitCode = 0;
};

} // namespace vexa::platform
