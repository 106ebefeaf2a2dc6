/*
 * Runs posted tasks in order of arrival and fires window timers, one action per dispatchOne()
 * call, with timers getting a turn only when no task is queued. One mutex guards the queue, the
 * timers and the order counter. It is released before a task, the wake callback or a message
 * handler runs, so these may call back into the dispatcher.
 */
#include "platform/loop/dispatcher.h"

#include <algorithm>

namespace vexa::platform {

Dispatcher::Dispatcher(std::function<void()> wake) : m_wake(std::move(wake)) {}

void Dispatcher::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    if (m_wake) {
        m_wake();
    }
}

bool Dispatcher::setTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs, std::uint64_t now) {
    if (target == nullptr) {
        return false;
    }
    const std::uint32_t interval = std::max(intervalMs, TIMER_MINIMUM_MS);
    std::lock_guard lock(m_mutex);
    // An existing timer with the same target and id is replaced, so its wait starts again. An
    // interval of 3 set at time 100 is raised to 10 and falls due at 110.
    m_timers[{target, id}] = Timer{now + interval, interval, m_nextOrder++};
    return true;
}

bool Dispatcher::killTimer(MessageTarget* target, WParam id) {
    std::lock_guard lock(m_mutex);
    return m_timers.erase({target, id}) > 0;
}

// The map holds plain pointers that fireDueTimer() calls through, so a target's timers must be
// removed before it is destroyed.
void Dispatcher::killTimers(MessageTarget* target) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [target](const auto& entry) { return entry.first.first == target; });
}

bool Dispatcher::dispatchOne(std::uint64_t now) {
    std::function<void()> task;
    {
        std::lock_guard lock(m_mutex);
        if (!m_queue.empty()) {
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
    }
    if (task) {
        task();
        return true;
    }
    return fireDueTimer(now);
}

bool Dispatcher::fireDueTimer(std::uint64_t now) {
    MessageTarget* target = nullptr;
    WParam id = 0;
    {
        std::lock_guard lock(m_mutex);
        auto earliest = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // Pairs compare by due time first, then by order: of two timers due at 110, the one
            // with order 3 beats order 5.
            if (it->second.due <= now &&
                (earliest == m_timers.end() || std::pair(it->second.due, it->second.order) <
                                                   std::pair(earliest->second.due, earliest->second.order))) {
                earliest = it;
            }
        }
        if (earliest == m_timers.end()) {
            return false;
        }
        // The next tick counts from now, not from when this one was due: a late timer fires once.
        earliest->second.due = now + earliest->second.interval;
        earliest->second.order = m_nextOrder++;
        // Copied out because the handler may kill this timer, which erases the map entry.
        target = earliest->first.first;
        id = earliest->first.second;
    }
    target->handleMessage(WM_TIMER, id, 0);
    return true;
}

std::optional<std::uint64_t> Dispatcher::nextDue() const {
    std::lock_guard lock(m_mutex);
    std::optional<std::uint64_t> due;
    for (const auto& [key, timer] : m_timers) {
        if (!due || timer.due < *due) {
            due = timer.due;
        }
    }
    return due;
}

bool Dispatcher::hasQueued() const {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

std::size_t Dispatcher::queuedCount() const {
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace vexa::platform
