#pragma once

// Fixed identifiers of Lookout's main window, and its private messages.

#include "common/messages/program_messages.h"
#include "platform/bus/messages.h"

#include <cstdint>

namespace vexa {

inline constexpr char LOOKOUT_WINDOW_CLASS[] = "CCorvidMon";

// The tray icon's mouse messages (lParam), to the main window.
inline constexpr std::uint32_t UM_TRAY_NOTIFY = 0x0600;
// One event word of the driver (wParam), from the link's service thread to the main window.
inline constexpr std::uint32_t UM_DEVICE_EVENT = 0x07EB;
inline constexpr char LOOKOUT_MUTEX_NAME[] = "VexaKeyboard_MUTEX";
inline constexpr char WORKBENCH_PROGRAM[] = "Workbench";
inline constexpr char LANGUAGE_FILE[] = "Strings.xml";
inline constexpr char DEVICE_PATH[] = "\\\\.\\StandardVexa";

// Tray menu commands (low word of WM_COMMAND's wParam).
inline constexpr std::uint32_t ID_TRAY_CONFIG = 0x6000;
inline constexpr std::uint32_t ID_TRAY_EXIT = 0x6001;

// Mouse messages of the tray icon, in lParam of UM_TRAY_NOTIFY.
inline constexpr platform::LParam TRAY_LEFT_DOUBLE_CLICK = 0x203;
inline constexpr platform::LParam TRAY_RIGHT_BUTTON_DOWN = 0x204;

inline constexpr platform::WParam TIMER_AUTOSWITCH = 500;
inline constexpr std::uint32_t AUTOSWITCH_INTERVAL_MS = 2000;
inline constexpr platform::WParam TIMER_MACRO_HOLD = 1001;
inline constexpr platform::WParam TIMER_MACRO_TOGGLE = 1002;

inline constexpr platform::WParam HOTKEY_SWITCH = 0x9009;

// How long the exit entry waits before the main window goes.
inline constexpr std::uint32_t EXIT_DELAY_MS = 1000;

} // namespace vexa
