#include "platform/loop/loop_virtual.h"

#include <poll.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace vexa::platform {

void VirtualLoop::post(std::function<void()> task) {
    m_dispatcher.post(std::move(task));
}

bool VirtualLoop::SetTimer(MessageTarget* target, WParam id, std::uint32_t intervalMs) {
    return m_dispatcher.setTimer(target, id, intervalMs, m_now);
}

bool VirtualLoop::KillTimer(MessageTarget* target, WParam id) {
    return m_dispatcher.killTimer(target, id);
}

void VirtualLoop::killTimers(MessageTarget* target) {
    m_dispatcher.killTimers(target);
}

void VirtualLoop::watch(int fd, std::function<void()> readable) {
    m_watches[fd] = std::move(readable);
}

void VirtualLoop::unwatch(int fd) {
    m_watches.erase(fd);
}

void VirtualLoop::sleep(std::uint32_t ms) {
    const std::uint64_t end = m_now + ms;
    m_sleeping = true;
    arriveUntil(end);
    if (!m_sleepInterrupted) {
        m_now = end;
    }
    m_sleeping = false;
    m_sleepInterrupted = false;
}

void VirtualLoop::interruptSleep() {
    m_sleepInterrupted = m_sleeping;
}

void VirtualLoop::arriveAt(std::uint64_t time, std::function<void()> arrival) {
    m_arrivals.emplace(time, std::move(arrival));
}

void VirtualLoop::arriveUntil(std::uint64_t time) {
    while (!m_sleepInterrupted && !m_arrivals.empty() && m_arrivals.begin()->first <= time) {
        m_now = std::max<std::uint64_t>(m_now, m_arrivals.begin()->first);
        const std::function<void()> arrival = std::move(m_arrivals.begin()->second);
        m_arrivals.erase(m_arrivals.begin());
        arrival();
    }
}

std::uint64_t VirtualLoop::now() const {
    return m_now;
}

int VirtualLoop::run() {
    runUntil(std::numeric_limits<std::uint64_t>::max());
    return m_exitCode;
}

void VirtualLoop::quit(int code) {
    m_quit = true;
    m_exitCode = code;
}

void VirtualLoop::runUntilIdle() {
    runUntil(m_now);
}

void VirtualLoop::runFor(std::uint64_t ms) {
    runUntil(m_now + ms);
}

void VirtualLoop::runUntil(std::uint64_t end) {
    while (!m_quit) {
        // Past the end (a handler blocked beyond it) only queued work and timers that fell due by the end
        // are delivered: a timer whose every tick blocks for longer than its period is always due, and
        // would otherwise never let the run return.
        if (m_now > end && !m_dispatcher.hasQueued()) {
            const std::optional<std::uint64_t> due = m_dispatcher.nextDue();
            if (!due || *due > end) {
                break;
            }
        }
        // What is due at the present time comes before an arrival of the same instant.
        if (m_dispatcher.dispatchOne(m_now) || deliverReadable()) {
            continue;
        }
        if (!m_arrivals.empty() && m_arrivals.begin()->first <= m_now) {
            arriveUntil(m_now);
            continue;
        }
        std::optional<std::uint64_t> next = m_dispatcher.nextDue();
        if (!m_arrivals.empty() && (!next || m_arrivals.begin()->first < *next)) {
            next = m_arrivals.begin()->first;
        }
        if (!next || *next > end) {
            break;
        }
        m_now = std::max<std::uint64_t>(m_now, *next);
    }
    if (!m_quit && end != std::numeric_limits<std::uint64_t>::max()) {
        m_now = std::max<std::uint64_t>(m_now, end);
    }
}

bool VirtualLoop::deliverReadable() {
    std::vector<pollfd> fds;
    for (const auto& [fd, readable] : m_watches) {
        fds.push_back({fd, POLLIN, 0});
    }
    if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0) {
        return false;
    }
    bool delivered = false;
    for (const pollfd& entry : fds) {
        const auto found = m_watches.find(entry.fd);
        // An earlier watcher may have ended this watch; a copy outlives the watcher ending its own.
        if (entry.revents != 0 && found != m_watches.end()) {
            const std::function<void()> readable = found->second;
            readable();
            delivered = true;
        }
    }
    return delivered;
}

} // namespace vexa::platform
