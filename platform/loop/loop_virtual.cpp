#include "platform/loop/loop_virtual.h"

#include <algorithm>
#include <limits>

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

void VirtualLoop::sleep(std::uint32_t ms) {
    m_now += ms;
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
        if (m_dispatcher.dispatchOne(m_now)) {
            continue;
        }
        const std::optional<std::uint64_t> due = m_dispatcher.nextDue();
        if (!due || *due > end) {
            break;
        }
        m_now = std::max<std::uint64_t>(m_now, *due);
    }
    if (!m_quit && end != std::numeric_limits<std::uint64_t>::max()) {
        m_now = std::max<std::uint64_t>(m_now, end);
    }
}

} // namespace vexa::platform
