#pragma once

// The window the user works in and the process that owns it, which the automatic profile switch follows.

#include "platform/desktop/processes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vexa::platform {

struct ForegroundWindow {
    std::uint64_t window = 0;
    ProcessId processId = 0; // 0 when the window does not say which process owns it
    // The program's name as a Wayland compositor gives it (an app id, usually its desktop entry's id), for
    // compositors that name no process; empty where it is not read, as on X11.
    std::string appId{};
    std::string title{}; // UTF-8; empty when the window has none

    bool operator==(const ForegroundWindow&) const = default;
};

class Foreground {
public:
    virtual ~Foreground() = default;

    // None when there is no window system, no active window, or it vanished while being asked about.
    virtual std::optional<ForegroundWindow> foregroundWindow() = 0;

    // Why the foreground window, the window commands and the hot key cannot work here (no X display, a
    // desktop without an adapter), or none when they can.
    virtual std::optional<std::string> unavailableReason() = 0;
};

} // namespace vexa::platform
