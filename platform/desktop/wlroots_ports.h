#pragma once

// The wlroots family's adapters (sway and Hyprland through their IPC sockets, the others through the
// foreign-toplevel protocol), tried at start in that order of preference for the session's compositor.

#include "platform/desktop/foreground.h"
#include "platform/desktop/window_commands.h"
#include "platform/session_kind/session_kind.h"

#include <memory>
#include <string>

namespace vexa::platform {

struct CompositorPorts {
    std::unique_ptr<Foreground> foreground;
    std::unique_ptr<WindowCommands> windowCommands;
    // What serves the ports ("sway IPC, process ids"), when an adapter answered.
    std::string served;
    // Why none did, with what to do about it; empty where the session is not the family's.
    std::string failure;
};

// VEXA_DESKTOP values that force one of the family's adapters.
inline bool namesWlrootsAdapter(const std::string& setting) {
    return setting == "sway" || setting == "hyprland" || setting == "wlroots";
}

// For a Wayland session of the family, or forced by `setting` ("sway", "hyprland", "wlroots"); reads
// SWAYSOCK, HYPRLAND_INSTANCE_SIGNATURE and XDG_RUNTIME_DIR, and connects to the session's Wayland display. Nothing is
// tried in other sessions and in a build without the adapters (wlroots_ports_absent.cpp).
CompositorPorts createWlrootsPorts(const DesktopSession& session, const std::string& setting);

// Each adapter on its own (wlroots_ports.cpp chooses among them).
CompositorPorts createSwayIpcPorts(const std::string& socketPath);
CompositorPorts createHyprlandIpcPorts(const std::string& socketFolder);
CompositorPorts createForeignToplevelPorts(const std::string& waylandDisplay);

} // namespace vexa::platform
