#pragma once

// The lock and console state of the user's login session.

#include <functional>

namespace vexa::platform {

// Session events, the wParam of WM_WTSSESSION_CHANGE.
inline constexpr int WTS_CONSOLE_CONNECT = 1;
inline constexpr int WTS_CONSOLE_DISCONNECT = 2;
inline constexpr int WTS_SESSION_LOCK = 7;
inline constexpr int WTS_SESSION_UNLOCK = 8;

using SessionHandler = std::function<void(int event)>;

class Session {
public:
    virtual ~Session() = default;

    // A handler starts the reports of lock, unlock, connect and disconnect (WTS_*) of the caller's session,
    // an empty one stops them. Delivered from the Qt event loop of the thread that created the desktop.
    virtual void setSessionHandler(SessionHandler handler) = 0;
};

} // namespace vexa::platform
