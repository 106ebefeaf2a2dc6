#pragma once

// Numbers of the platform that the key functions use: the system command message and the extra
// information every injected event carries.

#include <cstdint>

namespace vexa {

inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;

// The extra information of the message being handled; key events from the driver carry none.
inline constexpr std::uintptr_t MESSAGE_EXTRA_INFO = 0;

// Event words of the driver that are not key presses.
inline constexpr std::uint32_t EVENT_TRAY_ADD = 0xBD;
inline constexpr std::uint32_t EVENT_TRAY_DELETE = 0xBE;
inline constexpr std::uint32_t EVENT_STOP_TOGGLE = 0xFF97;
inline constexpr std::uint32_t EVENT_RELEASE_BIT = 0x80000000;

} // namespace vexa
