#include "platform/desktop/desktop_choice.h"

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

PortChoice withSettingNote(PortChoice choice, const std::string& setting) {
    if (!setting.empty()) {
        choice.statement += "; VEXA_DESKTOP \"" + setting + "\" is not x11 or none";
    }
    return choice;
}

PortChoice waylandHotKeys(const DesktopSession& session, bool x11Built, const PortalState& portal) {
    if (portal.offered) {
        return {DesktopBackend::Portal, portName(WindowPort::HotKeys) + ": " + portal.description, {}};
    }
    const std::string missing = "no GlobalShortcuts portal (" + portal.description + ")";
    if (x11Built && !session.xDisplay.empty()) {
        PortChoice choice = x11Backend(WindowPort::HotKeys, session);
        choice.statement += "; " + missing;
        return choice;
    }
    return noBackend(WindowPort::HotKeys, missing + (x11Built ? ", and no XWayland" : ", and built without X11"));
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

PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting, bool x11Built) {
    if (setting == "none") {
        return noBackend(port, "VEXA_DESKTOP is none");
    }
    if (setting == "x11") {
        return x11Built ? x11Backend(port, session) : noBackend(port, "VEXA_DESKTOP asks for x11, built without it");
    }
    return withSettingNote(automatic(port, session, x11Built), setting);
}

bool asksPortal(const DesktopSession& session, const std::string& setting) {
    return session.kind == SessionKind::Wayland && setting != "none" && setting != "x11";
}

PortChoice chooseHotKeyPort(const DesktopSession& session, const std::string& setting, bool x11Built,
                            const PortalState& portal) {
    PortChoice choice = asksPortal(session, setting)
                            ? withSettingNote(waylandHotKeys(session, x11Built, portal), setting)
                            : chooseWindowPort(WindowPort::HotKeys, session, setting, x11Built);
    if (driverReportsHotKeys(session, choice.backend)) {
        choice.statement += "; the driver reports it from a real keyboard it holds";
    }
    return choice;
}

bool driverReportsHotKeys(const DesktopSession& session, DesktopBackend hotKeys) {
    return session.kind == SessionKind::Wayland && hotKeys != DesktopBackend::Portal;
}

} // namespace vexa::platform
