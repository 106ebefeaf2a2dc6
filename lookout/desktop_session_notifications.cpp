/*
 * Connects the desktop's session callback to one window at a time by installing a handler that
 * posts each event to it.
 */
#include "lookout/desktop_session_notifications.h"

#include "platform/log/debug_log.h"

namespace vexa {

using namespace platform;

DesktopSessionNotifications::DesktopSessionNotifications(Bus& bus, Desktop& desktop) : m_bus(bus), m_desktop(desktop) {}

DesktopSessionNotifications::~DesktopSessionNotifications() {
    // Needed even without an explicit unregister, because the handler holds a pointer to this
    // object.
    m_desktop.setSessionHandler({});
}

void DesktopSessionNotifications::RegisterSessionNotification(WindowHandle window) {
    // The window handle is captured by value, so a different window needs a new registration.
    m_desktop.setSessionHandler(
        [this, window](int event) { m_bus.postMessage(window, WM_WTSSESSION_CHANGE, static_cast<WParam>(event), 0); });
    debugLog("session notifications registered");
}

void DesktopSessionNotifications::UnregisterSessionNotification() {
    m_desktop.setSessionHandler({});
    debugLog("session notifications unregistered");
}

} // namespace vexa
