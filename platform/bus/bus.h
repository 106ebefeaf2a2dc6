#pragma once

// Top-level windows and the messages between them, within one program and between the programs of one
// user. A program registers its windows with a class and a title; any program finds them by either or
// both, posts to them (queued, in order per sender), sends to them (the sender waits for the handler's
// result) or hands them a block of bytes with WM_COPYDATA.
//
// Every window of a program lives on the program's window thread: messages are delivered through the
// loop the bus was made with. Within a program a post is queued and a send is a direct call.

#include "platform/bus/messages.h"
#include "platform/loop/loop.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexa::platform {

class Bus {
public:
    virtual ~Bus() = default;

    // Registers `window`, which must outlive its registration. Returns 0 when it cannot be registered.
    virtual WindowHandle createWindow(MessageTarget& window, std::string_view className, std::string_view title) = 0;
    // Unregisters the window and stops its timers; messages still queued for it are dropped.
    virtual void destroyWindow(WindowHandle window) = 0;

    // The first window whose class and title equal the given ones; a name that is not given matches any
    // window. Windows of this program come first. 0 when none matches.
    virtual WindowHandle findWindow(const std::optional<std::string>& className,
                                    const std::optional<std::string>& title) = 0;

    // Queues a message; false when the window does not exist (or its program cannot be reached).
    virtual bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) = 0;
    // Delivers a message and returns the handler's result; 0 when the window does not exist or its
    // program does not answer within SEND_TIMEOUT_MS.
    virtual LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) = 0;
    // Sends WM_COPYDATA with `identifier` and a copy of `data` (at most COPYDATA_MAX_BYTES; more is
    // refused with 0).
    virtual LResult sendCopyData(WindowHandle window, WindowHandle from, std::uintptr_t identifier,
                                 std::span<const std::byte> data) = 0;
};

// A peer that has not answered a sent message by then is given up, so that a hung program cannot freeze
// the one that asked.
inline constexpr int SEND_TIMEOUT_MS = 5000;

// The process that owns a window.
constexpr std::uint32_t windowProcess(WindowHandle window) {
    return static_cast<std::uint32_t>(window >> 32);
}

} // namespace vexa::platform
