#pragma once

// The window of the desktop that has the focus, as far as the window keys need it: whether the window
// manager lets it be maximised or minimised, doing so, and bringing a program's window to the front.

#include <cstdint>
#include <optional>

namespace vexa::platform {

// The system commands of the window keys and the window styles that allow them.
inline constexpr std::uint32_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint32_t SC_MAXIMIZE = 0xF030;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;

struct ForegroundInfo {
    std::uint64_t window; // the desktop's own handle of the window
    std::uint32_t style;  // WS_MAXIMIZEBOX and WS_MINIMIZEBOX where the window allows those actions
    bool isDesktop;       // the desktop background itself
};

class WindowCommands {
public:
    virtual ~WindowCommands() = default;
    // Nothing when no window has the focus.
    virtual std::optional<ForegroundInfo> GetForegroundWindow() = 0;
    // SC_MAXIMIZE or SC_MINIMIZE.
    virtual void SendSysCommand(std::uint64_t window, std::uint32_t command) = 0;
    // Makes the window of the program that owns the message-bus window `busWindow` the foreground window.
    virtual void BringToFront(std::uint64_t busWindow) = 0;
};

} // namespace vexa::platform
