#pragma once

// Window messages and their parameter types. The numbers are those the programs of the system have
// always exchanged, so a script or a peer that speaks them keeps working.

#include <cstdint>

namespace vexa::platform {

// Handles are unique across the user's programs: the owning process id in the high 32 bits and a
// per-process counter in the low ones. 0 is no window.
using WindowHandle = std::uint64_t;

// Parameters are 64 bits wide so that a window handle fits in either of them.
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_CREATE = 0x0001;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr std::uint32_t WM_TIMER = 0x0113;
inline constexpr std::uint32_t WM_WTSSESSION_CHANGE = 0x02B1;
inline constexpr std::uint32_t WM_HOTKEY = 0x0312;
inline constexpr std::uint32_t WM_USER = 0x0400;

// Private messages of the programs.
inline constexpr std::uint32_t UM_HOOK_KEY = 0x040A;
inline constexpr std::uint32_t UM_MENU_PICK = 0x0501;
inline constexpr std::uint32_t UM_TRAY_NOTIFY = 0x0600;
// 0x601 travels both ways: to Lookout it asks for a reload, to Workbench it reports a profile switch.
inline constexpr std::uint32_t UM_RELOAD_SETTINGS = 0x0601;
inline constexpr std::uint32_t UM_PROFILE_CHANGED = 0x0601;
inline constexpr std::uint32_t UM_CONFIG_WINDOW = 0x0602;
inline constexpr std::uint32_t UM_CONFIG_REPLY = 0x0603;
inline constexpr std::uint32_t UM_PREFERENCES_NOTIFY = 0x0605;
inline constexpr std::uint32_t UM_PROFILESET_NOTIFY = 0x0607;
inline constexpr std::uint32_t UM_SINGLEKEY_NOTIFY = 0x0608;
inline constexpr std::uint32_t UM_MOUSE_NOTIFY = 0x0609;
inline constexpr std::uint32_t UM_MACRO_NOTIFY = 0x0610;
inline constexpr std::uint32_t UM_DEVICE_EVENT = 0x07EB;

// The largest block a WM_COPYDATA may carry.
inline constexpr std::uint32_t COPYDATA_MAX_BYTES = 64 * 1024;

// What a window receives as lParam of WM_COPYDATA (wParam is the sending window). The bytes are valid
// only during the call.
struct CopyDataBlock {
    std::uintptr_t dwData;
    std::uint32_t cbData;
    const void* lpData;
};

// The low word of WM_COMMAND's wParam is the command identifier.
constexpr std::uint32_t commandId(WParam wParam) {
    return static_cast<std::uint32_t>(wParam & 0xFFFF);
}

} // namespace vexa::platform
