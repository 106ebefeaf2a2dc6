#include "platform/session_kind/session_kind.h"

#include "common/text/ascii.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace vexa::platform {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Desktop names as sessions announce them, without regard to case; a name that begins with one of these
// belongs to its family ("GNOME-Classic", "gnome-xorg", "plasmawayland").
constexpr std::array<std::pair<std::string_view, Compositor>, 9> DESKTOP_NAMES{{
    {"gnome", Compositor::Gnome},
    {"kde", Compositor::Kde},
    {"plasma", Compositor::Kde},
    {"sway", Compositor::Sway},
    {"hyprland", Compositor::Hyprland},
    {"labwc", Compositor::Wlroots},
    {"river", Compositor::Wlroots},
    {"wayfire", Compositor::Wlroots},
    {"wlroots", Compositor::Wlroots},
}};

Compositor compositorOfName(std::string_view name) {
    const std::string key = ascii::lowered(name);
    for (const auto& [prefix, compositor] : DESKTOP_NAMES) {
        if (key.starts_with(prefix)) {
            return compositor;
        }
    }
    return Compositor::Unknown;
}

// The first name of the colon-separated list that a family is known for ("ubuntu:GNOME" is GNOME).
Compositor compositorOfNames(std::string_view names) {
    while (!names.empty()) {
        const std::size_t colon = names.find(':');
        if (const Compositor compositor = compositorOfName(names.substr(0, colon)); compositor != Compositor::Unknown) {
            return compositor;
        }
        names = colon == std::string_view::npos ? std::string_view{} : names.substr(colon + 1);
    }
    return Compositor::Unknown;
}

Compositor compositorOf(const SessionEnvironment& environment, SessionKind kind) {
    if (kind == SessionKind::Wayland) {
        if (!environment.hyprlandInstance.empty()) {
            return Compositor::Hyprland;
        }
        if (!environment.swaySocket.empty()) {
            return Compositor::Sway;
        }
    }
    if (const Compositor compositor = compositorOfNames(environment.currentDesktop);
        compositor != Compositor::Unknown) {
        return compositor;
    }
    return compositorOfName(environment.sessionDesktop);
}

SessionKind kindOf(const SessionEnvironment& environment) {
    if (!environment.waylandDisplay.empty() || ascii::lowered(environment.sessionType) == "wayland") {
        return SessionKind::Wayland;
    }
    if (!environment.display.empty()) {
        return SessionKind::X11;
    }
    return SessionKind::None;
}

} // namespace

SessionEnvironment sessionEnvironmentFromProcess() {
    return {variable("DISPLAY"),
            variable("WAYLAND_DISPLAY"),
            variable("XDG_SESSION_TYPE"),
            variable("XDG_CURRENT_DESKTOP"),
            variable("XDG_SESSION_DESKTOP"),
            variable("SWAYSOCK"),
            variable("HYPRLAND_INSTANCE_SIGNATURE")};
}

DesktopSession probeSession(const SessionEnvironment& environment) {
    const SessionKind kind = kindOf(environment);
    if (kind == SessionKind::None) {
        return {};
    }
    return {kind, compositorOf(environment, kind), environment.display,
            kind == SessionKind::Wayland ? environment.waylandDisplay : std::string()};
}

bool hasDisplay(const DesktopSession& session) {
    return !session.xDisplay.empty() || !session.waylandDisplay.empty();
}

DesktopSession probeSession() {
    return probeSession(sessionEnvironmentFromProcess());
}

std::string compositorName(Compositor compositor) {
    switch (compositor) {
    case Compositor::Gnome:
        return "GNOME";
    case Compositor::Kde:
        return "KDE Plasma";
    case Compositor::Sway:
        return "sway";
    case Compositor::Wlroots:
        return "wlroots";
    case Compositor::Hyprland:
        return "Hyprland";
    case Compositor::Unknown:
        break;
    }
    return "unknown desktop";
}

std::string describeSession(const DesktopSession& session) {
    switch (session.kind) {
    case SessionKind::X11:
        return "X11 session (" + compositorName(session.compositor) + ") on display " + session.xDisplay;
    case SessionKind::Wayland:
        return "Wayland session (" + compositorName(session.compositor) + ")" +
               (session.waylandDisplay.empty() ? ", no compositor socket" : " on " + session.waylandDisplay) +
               (session.xDisplay.empty() ? ", without XWayland" : ", XWayland on " + session.xDisplay);
    case SessionKind::None:
        break;
    }
    return "no display";
}

} // namespace vexa::platform
