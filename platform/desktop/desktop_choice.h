#pragma once

// Which backend serves each port of the desktop, decided from the session kind, what this build holds and
// the VEXA_DESKTOP setting ("x11", "kde" or "none" force a backend; empty chooses by the session). The
// answer comes with the line that tells the user.

#include "platform/session_kind/session_kind.h"

#include <string>

namespace vexa::platform {

enum class DesktopBackend { X11, KWin, None };

// The ports that need a window system; processes and the session are served the same way everywhere.
enum class WindowPort { Foreground, HotKeys, WindowCommands };

struct PortChoice {
    DesktopBackend backend = DesktopBackend::None;
    std::string statement;
    // Why the port does nothing, for a port left to no backend.
    std::string reason;

    bool operator==(const PortChoice&) const = default;
};

// An adapter of the session's desktop, tried at start: whether it came up, else why not and what to do;
// neither for an adapter that was not tried.
struct AdapterProbe {
    bool ready = false;
    std::string problem{};
};

// KWin's script serves the foreground window and the window commands of KDE Plasma, Wayland and X11
// alike, when it came up; without it, or for the hot keys, the choice is that of any other desktop:
// X11 serves X11 sessions and, through XWayland, the X programs of Wayland sessions; without a display it
// is still chosen, so that it says which display is missing.
PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting, bool x11Built,
                            const AdapterProbe& kwin = {});

// Whether KWin's script is to be tried: on KDE Plasma, or when VEXA_DESKTOP asks for it.
bool wantsKWin(const DesktopSession& session, const std::string& setting);

std::string portName(WindowPort port);

} // namespace vexa::platform
