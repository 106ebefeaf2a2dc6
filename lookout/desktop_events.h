#pragma once

// Hot-key presses of the desktop arrive at the window that registered the hot key as WM_HOTKEY, posted
// through the bus.

#include "platform/bus/bus.h"
#include "platform/desktop/hot_keys.h"

namespace vexa {

class DesktopEvents {
public:
    DesktopEvents(platform::HotKeys& hotKeys, platform::Bus& bus);
    ~DesktopEvents();
    DesktopEvents(const DesktopEvents&) = delete;
    DesktopEvents& operator=(const DesktopEvents&) = delete;

private:
    platform::HotKeys& m_hotKeys;
    platform::Bus& m_bus;
};

// WM_HOTKEY's lParam: the modifiers in the low word, the virtual key in the high word.
constexpr platform::LParam hotKeyLParam(unsigned modifiers, unsigned virtualKey) {
    return static_cast<platform::LParam>((virtualKey & 0xFFFF) << 16 | (modifiers & 0xFFFF));
}

} // namespace vexa
