#pragma once

// The scheduling rules shared by every loop: a queue of work and a table of window timers, with no
// clock of its own. The loop that owns it says what time it is.

#include "platform/loop/loop.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace vexa::platform {

class Dispatcher {
public:
    // `wake` is called (outside any lock) whenever work is queued, so a sleeping loop can look again.
    explicit Dispatcher(std::function<void()> wake = {});

    void post(std::function<void()> task);

    bool setTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs, std::uint64_t now);
    bool killTimer(MessageTarget* target, WParam id);
    void killTimers(MessageTarget* target);

    // Runs one queued task, or else fires the earliest timer due at `now`. Returns false when there
    // was nothing to do.
    bool dispatchOne(std::uint64_t now);

    // When the earliest timer falls due; nothing when no timer runs.
    std::optional<std::uint64_t> nextDue() const;
    bool hasQueued() const;
    std::size_t queuedCount() const;

private:
    struct Timer {
        std::uint64_t due;
        std::uint32_t interval;
        std::uint64_t order; // ties fire in the order the timers were set
    };
    using TimerKey = std::pair<MessageTarget*, WParam>;

    bool fireDueTimer(std::uint64_t now);

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    std::map<TimerKey, Timer> m_timers;
    std::uint64_t m_nextOrder = 0;
};

// Platform timers never run faster than this.
inline constexpr std::uint32_t TIMER_MINIMUM_MS = 10;

} // namespace vexa::platform
