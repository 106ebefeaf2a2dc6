#pragma once

// The one answer to "which desktop is this?" that every program and platform service asks: whether the
// session is X11, Wayland or has no display at all, and which compositor family runs it. Injection, the
// desktop's ports and the programs' own display handling all choose from it, so that they agree.

#include <string>

namespace vexa::platform {

enum class SessionKind { X11, Wayland, None };

// The families the desktop's adapters are written for. Sway is a wlroots compositor with an IPC socket of
// its own; Wlroots stands for the others (labwc, river, Wayfire), which speak only the common protocols.
enum class Compositor { Unknown, Gnome, Kde, Sway, Wlroots, Hyprland };

struct DesktopSession {
    SessionKind kind = SessionKind::None;
    Compositor compositor = Compositor::Unknown;
    // XWayland's display in a Wayland session, or the X display of an X11 session; empty without one.
    std::string xDisplay;
    // The compositor's socket; empty in a Wayland session that announces itself only by XDG_SESSION_TYPE.
    std::string waylandDisplay;

    bool operator==(const DesktopSession&) const = default;
};

// The variables the probe reads, as the process's environment holds them (empty when unset).
struct SessionEnvironment {
    std::string display{};          // DISPLAY
    std::string waylandDisplay{};   // WAYLAND_DISPLAY
    std::string sessionType{};      // XDG_SESSION_TYPE
    std::string currentDesktop{};   // XDG_CURRENT_DESKTOP, names separated by ':'
    std::string sessionDesktop{};   // XDG_SESSION_DESKTOP
    std::string swaySocket{};       // SWAYSOCK
    std::string hyprlandInstance{}; // HYPRLAND_INSTANCE_SIGNATURE
};

SessionEnvironment sessionEnvironmentFromProcess();

// A session is Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE says so, even when XWayland's DISPLAY
// is set too; X11 when only DISPLAY is set. A compositor's own socket names it before the desktop names do,
// since a compositor nested in another desktop inherits that desktop's names but sets its own socket.
DesktopSession probeSession(const SessionEnvironment& environment);

// Whether a display server, Wayland or X, can be reached at all.
bool hasDisplay(const DesktopSession& session);

// The session of this process.
DesktopSession probeSession();

// "X11 session on display :0", "Wayland session (GNOME) with XWayland on :0", "no display", ...
std::string describeSession(const DesktopSession& session);

std::string compositorName(Compositor compositor);

} // namespace vexa::platform
