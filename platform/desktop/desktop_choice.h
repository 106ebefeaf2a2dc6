#pragma once

// Which backend serves each port of the desktop, decided from the session kind, what this build holds and
// the VEXA_DESKTOP setting ("x11", "gnome", "kde" or "none" force a backend, "wlroots", "sway" or "hyprland" one of
// the wlroots family's adapters; empty chooses by the session). The answer comes with the line that tells
// the user.

#include "platform/session_kind/session_kind.h"

#include <string>

namespace vexa::platform {

enum class DesktopBackend { X11, GnomeShell, KWin, Wlroots, Portal, None };

// The ports that need a window system; processes and the session are served the same way everywhere.
enum class WindowPort { Foreground, HotKeys, WindowCommands };

// An adapter of the session's desktop, tried at start: whether it came up, else why not and what to do;
// neither for an adapter that was not tried.
struct AdapterProbe {
    bool ready = false;
    std::string problem{};
};

// The backends this build holds and, for those found at start, whether they answered.
struct AvailableBackends {
    bool x11 = false;
    // Our GNOME Shell extension answered on the session bus.
    bool gnomeShell = false;
    // What serves a wlroots compositor's foreground window and window commands ("sway IPC (...)"), when
    // one of its adapters answered.
    std::string wlroots{};
    // KWin's script, where it was tried.
    AdapterProbe kwin{};
};

struct PortChoice {
    DesktopBackend backend = DesktopBackend::None;
    std::string statement;
    // Why the port does nothing, for a port left to no backend.
    std::string reason;

    bool operator==(const PortChoice&) const = default;
};

// GNOME Shell's extension serves the foreground window and the window commands of GNOME sessions, Wayland
// and X11 alike, where it answers, as KWin's script does on KDE Plasma (saying why where it was tried and
// failed) and the wlroots adapters on their compositors; none grabs hot keys. X11 serves
// the rest of X11 sessions and, through XWayland, the X programs of Wayland sessions; without a display it is still
// chosen, so that it says which display is missing.
PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting,
                            const AvailableBackends& available);

// Whether the session or the setting asks for the GNOME Shell extension, so that it is looked for at start.
bool wantsGnomeShell(const DesktopSession& session, const std::string& setting);

// Whether KWin's script is to be tried: on KDE Plasma, or when VEXA_DESKTOP asks for it.
bool wantsKWin(const DesktopSession& session, const std::string& setting);

// Whether the desktop portal serves hot keys: which it is, or why not.
struct PortalState {
    bool offered = false;
    std::string description;
};

// Whether the hot keys' choice needs the portal asked: in a Wayland session, unless VEXA_DESKTOP forces one.
bool asksPortal(const DesktopSession& session, const std::string& setting);

// Hot keys of a Wayland session: the desktop portal's GlobalShortcuts where it offers them, which reach every
// program; else X11 through XWayland, X programs only; else none. Otherwise as the other window ports.
PortChoice chooseHotKeyPort(const DesktopSession& session, const std::string& setting,
                            const AvailableBackends& available, const PortalState& portal);

// Whether the driver is also asked to report the hot key from a real keyboard it holds, which it sees on any
// desktop: in a Wayland session whose hot keys do not come from the portal.
bool driverReportsHotKeys(const DesktopSession& session, DesktopBackend hotKeys);

std::string portName(WindowPort port);

} // namespace vexa::platform
