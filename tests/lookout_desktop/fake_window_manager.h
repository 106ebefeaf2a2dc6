#pragma once

// The part of a window manager that Lookout talks to, on a connection of the test's own: it owns the root
// window's EWMH properties (_NET_SUPPORTED, _NET_ACTIVE_WINDOW), sets each window's allowed actions, and
// writes down every request sent to the root window instead of carrying it out.

#include <chrono>
#include <string>
#include <vector>

struct _XDisplay;

namespace vexa::test {

class FakeWindowManager {
public:
    // Fails (`running` false) when another client already manages the display.
    explicit FakeWindowManager(const std::string& displayName);
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    bool running() const { return m_running; }

    // A new top-level window whose _NET_WM_ALLOWED_ACTIONS lists `allowedActions` (atom names) and
    // whose _NET_WM_WINDOW_TYPE is `type` when not empty; `processId` goes to _NET_WM_PID when not 0.
    unsigned long addWindow(const std::vector<std::string>& allowedActions, const std::string& type = {},
                            unsigned long processId = 0);
    void activate(unsigned long window);
    void destroy(unsigned long window);

    // The requests received until `wait` passes without another, one line each:
    // "<window> _NET_WM_STATE <action> <atom> <atom> <source>" or "<window> WM_CHANGE_STATE <state>".
    std::vector<std::string> requests(std::chrono::milliseconds wait);

private:
    std::string atomName(long atom);

    _XDisplay* m_display = nullptr;
    bool m_running = false;
};

} // namespace vexa::test
