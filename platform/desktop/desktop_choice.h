#pragma once

// Which backend serves each port of the desktop, decided from the session kind, what this build holds and
// the VEXA_DESKTOP setting ("x11" or "none" force a backend, "wlroots", "sway" or "hyprland" one of the
// wlroots family's adapters; empty chooses by the session). The answer comes with the line that tells the user.

#include "platform/session_kind/session_kind.h"

#include <string>

namespace vexa::platform {

enum class DesktopBackend { X11, Wlroots, None };

// The ports that need a window system; processes and the session are served the same way everywhere.
enum class WindowPort { Foreground, HotKeys, WindowCommands };

struct PortChoice {
    DesktopBackend backend = DesktopBackend::None;
    std::string statement;
    // Why the port does nothing, for a port left to no backend.
    std::string reason;

    bool operator==(const PortChoice&) const = default;
};

// What the compositor's own adapter answered when it was tried at start: what serves, or why nothing does.
struct CompositorAnswer {
    std::string served;
    std::string failure;
};

// A compositor's adapter that answered serves the foreground window and the window commands. X11 serves
// X11 sessions and, through XWayland, the X programs of Wayland sessions; without a display it is still
// chosen, so that it says which display is missing.
PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting, bool x11Built,
                            const CompositorAnswer& compositor = {});

std::string portName(WindowPort port);

} // namespace vexa::platform
