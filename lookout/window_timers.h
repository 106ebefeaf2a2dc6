#pragma once

// The timers of Lookout's main window that key functions start and stop: TIMER_MACRO_HOLD,
// TIMER_MACRO_TOGGLE and TIMER_AUTOSWITCH. Their ticks arrive at the main window as WM_TIMER.

#include "platform/loop/loop.h"

#include <cstdint>
#include <functional>

namespace vexa {

class WindowTimers {
public:
    virtual ~WindowTimers() = default;
    virtual bool SetTimer(platform::WParam id, std::uint32_t intervalMs) = 0;
    // Whether the timer was running.
    virtual bool KillTimer(platform::WParam id) = 0;
};

// The timers of whichever window `window` names at the time of the call; none while it names none.
class MainWindowTimers : public WindowTimers {
public:
    MainWindowTimers(platform::Loop& loop, std::function<platform::MessageTarget*()> window)
        : m_loop(loop), m_window(std::move(window)) {}

    bool SetTimer(platform::WParam id, std::uint32_t intervalMs) override {
        return m_loop.SetTimer(m_window(), id, intervalMs);
    }
    bool KillTimer(platform::WParam id) override {
        platform::MessageTarget* window = m_window();
        return window != nullptr && m_loop.KillTimer(window, id);
    }

private:
    platform::Loop& m_loop;
    std::function<platform::MessageTarget*()> m_window;
};

} // namespace vexa
