#include "platform/desktop/desktop_choice.h"

#include "platform/desktop/wlroots_ports.h"

namespace vexa::platform {

namespace {

PortChoice noBackend(WindowPort port, std::string reason) {
    return {DesktopBackend::None, portName(port) + ": none (" + reason + ")", reason};
}

PortChoice x11Backend(WindowPort port, const DesktopSession& session) {
    std::string where;
    if (session.xDisplay.empty()) {
        where = "X11, but there is no display";
    } else if (session.kind == SessionKind::Wayland) {
        where = "X11 through XWayland on " + session.xDisplay + ", X programs only";
    } else {
        where = "X11 on display " + session.xDisplay;
    }
    return {DesktopBackend::X11, portName(port) + ": " + where, {}};
}

PortChoice automatic(WindowPort port, const DesktopSession& session, bool x11Built) {
    if (!x11Built) {
        return noBackend(port, "built without X11");
    }
    if (session.kind == SessionKind::Wayland && session.xDisplay.empty()) {
        return noBackend(port,
                         "no adapter for " + compositorName(session.compositor) + " on Wayland yet, and no XWayland");
    }
    return x11Backend(port, session);
}

// The compositor's adapter where it answered; where it did not, what serves instead says why it did not.
PortChoice withCompositor(WindowPort port, const DesktopSession& session, const std::string& setting, bool x11Built,
                          const CompositorAnswer& compositor) {
    if (!compositor.served.empty()) {
        return {DesktopBackend::Wlroots, portName(port) + ": " + compositor.served, {}};
    }
    if (namesWlrootsAdapter(setting)) {
        return noBackend(port, "VEXA_DESKTOP is " + setting + ", but " + compositor.failure);
    }
    if (compositor.failure.empty()) {
        return automatic(port, session, x11Built);
    }
    if (!x11Built || session.xDisplay.empty()) {
        return noBackend(port, compositor.failure);
    }
    PortChoice choice = x11Backend(port, session);
    choice.statement += " (" + compositor.failure + ")";
    return choice;
}

} // namespace

std::string portName(WindowPort port) {
    switch (port) {
    case WindowPort::Foreground:
        return "foreground window";
    case WindowPort::HotKeys:
        return "hot keys";
    case WindowPort::WindowCommands:
        return "window commands";
    }
    return {};
}

PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting, bool x11Built,
                            const CompositorAnswer& compositor) {
    if (setting == "none") {
        return noBackend(port, "VEXA_DESKTOP is none");
    }
    if (setting == "x11") {
        return x11Built ? x11Backend(port, session) : noBackend(port, "VEXA_DESKTOP asks for x11, built without it");
    }
    const bool served = port != WindowPort::HotKeys;
    PortChoice choice =
        served ? withCompositor(port, session, setting, x11Built, compositor) : automatic(port, session, x11Built);
    if (!setting.empty() && !namesWlrootsAdapter(setting)) {
        choice.statement += "; VEXA_DESKTOP \"" + setting + "\" is not x11, none, wlroots, sway or hyprland";
    }
    return choice;
}

} // namespace vexa::platform
