/*
 * Posts each session event to the registered window, with the event code as wParam, until the
 * notification is unregistered.
 */
#include "lookout/desktop_session_notifications.h"

#include "platform/log/debug_log.h"

namespace vexa {

using namespace platform;

DesktopSessionNotifications::DesktopSessionNotifications(Bus& bus, Session& session) : m_bus(bus), m_session(session) {}

// The handler captures this object, so it is cleared here even if the window never unregistered.
DesktopSessionNotifications::~DesktopSessionNotifications() {
    m_session.setSessionHandler({});
}

void DesktopSessionNotifications::RegisterSessionNotification(WindowHandle window) {
    m_session.setSessionHandler(
        [this, window](int event) { m_bus.postMessage(window, WM_WTSSESSION_CHANGE, static_cast<WParam>(event), 0); });
    debugLog("session notifications registered");
}

void DesktopSessionNotifications::UnregisterSessionNotification() {
    m_session.setSessionHandler({});
    debugLog("session notifications unregistered");
}

} // namespace vexa
