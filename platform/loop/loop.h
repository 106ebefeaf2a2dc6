#pragma once

// The message loop of a window thread: queued work, window timers and blocking waits. Programs run on
// Qt's event loop; tests run on a virtual clock. Both keep the rules the handlers rely on:
// - one handler runs at a time, and everything is handled in the order it arrived: work posted by other
//   threads, messages of other programs, the desktop's events and signals;
// - what arrives while a handler runs, also while it waits, is queued behind what arrived before it;
// - queued work runs before timer ticks, so a repeating timer never holds back what arrived meanwhile;
// - a timer that fell due while a handler blocked fires once afterwards, never in a burst.
// A loop also watches descriptors, so that a thread reads its own sockets and a message that arrives
// costs one wake-up of that thread.

#include "platform/loop/window_messages.h"

#include <cstdint>
#include <functional>

namespace vexa::platform {

// A window procedure: everything delivered to a window arrives here, on the window's thread.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LResult handleMessage(std::uint32_t message, WParam wParam, LParam lParam) = 0;
};

class Loop {
public:
    virtual ~Loop() = default;

    // Queues work for the loop's thread. Safe to call from any thread.
    virtual void post(std::function<void()> task) = 0;

    // Starts or restarts timer `id` of `target`: WM_TIMER with wParam `id` every `intervalMs`
    // (at least 10 ms). Returns false when `target` is null.
    virtual bool SetTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs) = 0;
    // Stops the timer; reports whether it existed.
    virtual bool KillTimer(MessageTarget* target, WParam id) = 0;
    // Stops every timer of a window that goes away.
    virtual void killTimers(MessageTarget* target) = 0;

    // Calls `readable` on the loop's thread whenever `fd` has something to read (or has ended), until
    // unwatch(fd). Both belong to the loop's thread; unwatch() may be called from `readable` itself.
    // `readable` reads and queues, and does not wait: what it queues is delivered right after it. It is
    // also called while a handler waits, so it must leave alone what a handler may be in the middle of.
    virtual void watch(int fd, std::function<void()> readable) = 0;
    virtual void unwatch(int fd) = 0;

    // Sets what the loop's thread calls before it takes in work posted from other threads: a source that
    // a thread of its own reads (the bus's I/O thread) hands over there what had arrived by then, so that
    // the work does not overtake it. A loop without other threads has nothing to wait for.
    virtual void setCatchUp(std::function<void()> /*catchUp*/) {}

    // Blocks the loop's thread; nothing is handled meanwhile, but what arrives is queued in its turn.
    virtual void sleep(std::uint32_t ms) = 0;
    // Ends the sleep in progress at once, so that a handler told to stop need not wait it out; nothing when
    // no sleep runs. On the loop's thread: from what collects during a sleep (a watcher, Qt's sources).
    virtual void interruptSleep() = 0;
    // Milliseconds of a monotonic clock.
    virtual std::uint64_t now() const = 0;

    // Runs until quit() and returns its code.
    virtual int run() = 0;
    virtual void quit(int code) = 0;
};

} // namespace vexa::platform
