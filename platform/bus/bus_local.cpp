/*
 * Keeps the table from window handles to message targets and calls the targets directly. A post
 * checks the table, goes through the loop and looks the handle up again on delivery, while a send
 * runs the handler at once on the calling thread. One mutex guards the table and the counter, and
 * it is released before a handler or the loop is called, so a handler may create, find or destroy
 * windows itself.
 */
#include "platform/bus/bus_local.h"

#include <limits>
#include <unistd.h>

namespace vexa::platform {

LocalBus::LocalBus(Loop& loop) : m_loop(loop) {}

WindowHandle LocalBus::createWindow(MessageTarget& window, std::string_view className, std::string_view title) {
    std::lock_guard lock(m_mutex);
    // Handles are never reused while the program runs: when the counter is spent, no more windows.
    if (m_lastCounter == std::numeric_limits<std::uint32_t>::max()) {
        return 0;
    }
    // The process id fills the upper 32 bits and the counter the lower: process 5000 gets
    // 21474836480001 for its first window. The counter is raised before use, so 0 stays free to
    // mean "no window".
    const WindowHandle handle = (static_cast<WindowHandle>(getpid()) << 32) | ++m_lastCounter;
    m_windows.emplace(handle, Entry{&window, std::string(className), std::string(title)});
    return handle;
}

void LocalBus::destroyWindow(WindowHandle window) {
    MessageTarget* target = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            return;
        }
        target = found->second.target;
        m_windows.erase(found);
    }
    m_loop.killTimers(target);
}

WindowHandle LocalBus::findWindow(const std::optional<std::string>& className,
                                  const std::optional<std::string>& title) {
    std::lock_guard lock(m_mutex);
    // A criterion that is not given matches every window; with neither given, the oldest window is
    // returned.
    for (const auto& [handle, entry] : m_windows) {
        if ((!className || *className == entry.className) && (!title || *title == entry.title)) {
            return handle;
        }
    }
    return 0;
}

bool LocalBus::postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!isWindow(window)) {
        return false;
    }
    // The window is looked up again on delivery: it may be gone by then.
    m_loop.post([this, window, message, wParam, lParam] {
        if (MessageTarget* target = targetOf(window)) {
            target->handleMessage(message, wParam, lParam);
        }
    });
    return true;
}

LResult LocalBus::sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    MessageTarget* target = targetOf(window);
    return target != nullptr ? target->handleMessage(message, wParam, lParam) : 0;
}

LResult LocalBus::sendCopyData(WindowHandle window, WindowHandle from, std::uintptr_t identifier,
                               std::span<const std::byte> data) {
    MessageTarget* target = targetOf(window);
    if (target == nullptr || data.size() > COPYDATA_MAX_BYTES) {
        return 0;
    }
    // The block lives on this stack frame and points at the caller's bytes, so a handler that
    // needs the data later must copy it.
    const CopyDataBlock block{identifier, static_cast<std::uint32_t>(data.size()), data.data()};
    return target->handleMessage(WM_COPYDATA, from, reinterpret_cast<LParam>(&block));
}

bool LocalBus::isWindow(WindowHandle window) const {
    return targetOf(window) != nullptr;
}

MessageTarget* LocalBus::targetOf(WindowHandle window) const {
    std::lock_guard lock(m_mutex);
    auto found = m_windows.find(window);
    return found != m_windows.end() ? found->second.target : nullptr;
}

} // namespace vexa::platform
