#pragma once

// Session notifications from the desktop's session watch: each lock, unlock, connect or disconnect of
// this session reaches the registered window as a posted WM_WTSSESSION_CHANGE, so that it is handled
// between the window's other messages like any other.

#include "lookout/services.h"
#include "platform/bus/bus.h"
#include "platform/desktop/session.h"

namespace vexa {

class DesktopSessionNotifications : public SessionNotifications {
public:
    DesktopSessionNotifications(platform::Bus& bus, platform::Session& session);
    ~DesktopSessionNotifications() override;
    DesktopSessionNotifications(const DesktopSessionNotifications&) = delete;
    DesktopSessionNotifications& operator=(const DesktopSessionNotifications&) = delete;

    void RegisterSessionNotification(platform::WindowHandle window) override;
    void UnregisterSessionNotification() override;

private:
    platform::Bus& m_bus;
    platform::Session& m_session;
};

} // namespace vexa
