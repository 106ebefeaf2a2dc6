#include "platform/desktop/wlroots_ports.h"

#include "platform/desktop/hyprland_ipc_protocol.h"

#include <cstdlib>
#include <filesystem>

namespace vexa::platform {

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string hyprlandFolder() {
    const std::string runtimeDir = variable("XDG_RUNTIME_DIR");
    const std::string signature = variable("HYPRLAND_INSTANCE_SIGNATURE");
    std::error_code ignored;
    const bool inRuntimeDir = std::filesystem::is_directory(runtimeDir + "/hypr/" + signature, ignored);
    return hyprlandSocketFolder(runtimeDir, signature, inRuntimeDir);
}

// The compositor's own IPC first, as it names the process; the common protocol when the IPC does not answer.
CompositorPorts withForeignToplevelAfter(CompositorPorts preferred, const std::string& waylandDisplay) {
    if (preferred.foreground) {
        return preferred;
    }
    CompositorPorts common = createForeignToplevelPorts(waylandDisplay);
    if (common.foreground) {
        common.served += " after " + preferred.failure;
    } else {
        common.failure = preferred.failure + "; " + common.failure;
    }
    return common;
}

} // namespace

CompositorPorts createWlrootsPorts(const DesktopSession& session, const std::string& setting) {
    if (setting == "sway") {
        return createSwayIpcPorts(variable("SWAYSOCK"));
    }
    if (setting == "hyprland") {
        return createHyprlandIpcPorts(hyprlandFolder());
    }
    if (setting == "wlroots") {
        return createForeignToplevelPorts(session.waylandDisplay);
    }
    if (!setting.empty() || session.kind != SessionKind::Wayland) {
        return {};
    }
    switch (session.compositor) {
    case Compositor::Sway:
        return withForeignToplevelAfter(createSwayIpcPorts(variable("SWAYSOCK")), session.waylandDisplay);
    case Compositor::Hyprland:
        return withForeignToplevelAfter(createHyprlandIpcPorts(hyprlandFolder()), session.waylandDisplay);
    case Compositor::Wlroots:
        return createForeignToplevelPorts(session.waylandDisplay);
    case Compositor::Unknown:
    case Compositor::Gnome:
    case Compositor::Kde:
        break;
    }
    return {};
}

} // namespace vexa::platform
