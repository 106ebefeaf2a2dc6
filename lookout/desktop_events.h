#pragma once

// Hot-key presses and session changes of the desktop arrive at the window that asked for them as the
// window messages WM_HOTKEY and WM_WTSSESSION_CHANGE, posted through the bus.

#include "lookout/services.h"
#include "platform/bus/bus.h"
#include "platform/desktop/desktop.h"

namespace vexa {

class DesktopEvents : public SessionNotifications {
public:
    DesktopEvents(platform::Desktop& desktop, platform::Bus& bus);
    ~DesktopEvents() override;
    DesktopEvents(const DesktopEvents&) = delete;
    DesktopEvents& operator=(const DesktopEvents&) = delete;

    void RegisterSessionNotification(platform::WindowHandle window) override;
    void UnregisterSessionNotification() override;

private:
    platform::Desktop& m_desktop;
    platform::Bus& m_bus;
};

// WM_HOTKEY's lParam: the modifiers in the low word, the virtual key in the high word.
constexpr platform::LParam hotKeyLParam(unsigned modifiers, unsigned virtualKey) {
    return static_cast<platform::LParam>((virtualKey & 0xFFFF) << 16 | (modifiers & 0xFFFF));
}

} // namespace vexa
