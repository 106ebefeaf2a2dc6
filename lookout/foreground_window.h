#pragma once

// The window of the desktop that has the focus, as far as the window commands need it: whether the
// window manager lets it be maximised or minimised, doing so, and bringing a program's window to the
// front.

#include "platform/bus/messages.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace vexa {

struct ForegroundInfo {
    std::uint64_t window; // the desktop's own handle of the window
    std::uint32_t style;  // WS_MAXIMIZEBOX and WS_MINIMIZEBOX where the window allows those actions
    bool isDesktop;       // the desktop background itself
};

class ForegroundWindow {
public:
    virtual ~ForegroundWindow() = default;
    // Nothing when no window has the focus.
    virtual std::optional<ForegroundInfo> GetForegroundWindow() = 0;
    // SC_MAXIMIZE or SC_MINIMIZE.
    virtual void SendSysCommand(std::uint64_t window, std::uint32_t command) = 0;
    // Makes the window of the program that owns the bus window `window` the foreground window.
    virtual void BringToFront(platform::WindowHandle window) = 0;
};

// For a session without a desktop that can be asked: there is never a foreground window, and the
// first call says once on standard error why the window commands do nothing.
std::unique_ptr<ForegroundWindow> createNoForegroundWindow(const char* reason);

// The focused window of the X display in DISPLAY, as its window manager announces it (EWMH); the stand-in
// above when DISPLAY is not set.
std::unique_ptr<ForegroundWindow> createDesktopForegroundWindow();

} // namespace vexa
