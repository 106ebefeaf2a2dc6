#pragma once

// Window messages and their parameter types: what a window procedure receives. The numbers are the
// platform's own, so a script or a peer that speaks them keeps working.

#include <cstdint>

namespace vexa::platform {

// Parameters are 64 bits wide so that a window handle fits in either of them.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;
inline constexpr std::uint32_t WM_WTSSESSION_CHANGE = 0x02B1;
inline constexpr std::uint32_t WM_HOTKEY = 0x0312;
inline constexpr std::uint32_t WM_USER = 0x0400;

// The low word of WM_COMMAND's wParam is the command identifier.
constexpr std::uint32_t commandId(WParam wParam) {
    return static_cast<std::uint32_t>(wParam & 0xFFFF);
}

} // namespace vexa::platform
