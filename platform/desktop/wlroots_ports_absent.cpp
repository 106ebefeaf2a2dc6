#include "platform/desktop/wlroots_ports.h"

namespace vexa::platform {

CompositorPorts createWlrootsPorts(const DesktopSession& session, const std::string& setting) {
    const bool family = session.compositor == Compositor::Sway || session.compositor == Compositor::Hyprland ||
                        session.compositor == Compositor::Wlroots;
    CompositorPorts ports;
    if (namesWlrootsAdapter(setting) || (setting.empty() && session.kind == SessionKind::Wayland && family)) {
        ports.failure = "built without the wlroots adapters (VEXA_DESKTOP_WLROOTS)";
    }
    return ports;
}

} // namespace vexa::platform
