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

PortChoice gnomeShellBackend(WindowPort port) {
    return {DesktopBackend::GnomeShell, portName(port) + ": GNOME Shell extension on the session bus", {}};
}

bool gnomeShellServes(WindowPort port) {
    return port != WindowPort::HotKeys;
}

PortChoice kwinBackend(WindowPort port) {
    return {DesktopBackend::KWin, portName(port) + ": KWin, through Lookout's script on the session bus", {}};
}

// KWin's script, like the GNOME Shell extension, serves all but the hot keys.
bool kwinServes(WindowPort port) {
    return gnomeShellServes(port);
}

PortChoice wlrootsBackend(WindowPort port, const AvailableBackends& available) {
    return {DesktopBackend::Wlroots, portName(port) + ": " + available.wlroots, {}};
}

// Like the GNOME Shell extension, the wlroots adapters serve all but the hot keys.
bool wlrootsServes(WindowPort port) {
    return gnomeShellServes(port);
}

PortChoice withoutAdapter(WindowPort port, const DesktopSession& session, const AvailableBackends& available) {
    if (!available.x11) {
        return noBackend(port, "built without X11");
    }
    if (session.kind == SessionKind::Wayland && session.xDisplay.empty()) {
        return noBackend(port,
                         "no adapter for " + compositorName(session.compositor) + " on Wayland yet, and no XWayland");
    }
    return x11Backend(port, session);
}

// KWin's script where it runs; where it was tried and failed, the choice without it, which also says why.
PortChoice kwinOrWithout(WindowPort port, const DesktopSession& session, const AvailableBackends& available) {
    if (available.kwin.ready) {
        return kwinBackend(port);
    }
    const std::string why = "KWin's script does not run: " + available.kwin.problem;
    PortChoice choice = withoutAdapter(port, session, available);
    if (choice.backend == DesktopBackend::None) {
        return noBackend(port, why);
    }
    choice.statement += "; " + why;
    return choice;
}

PortChoice automatic(WindowPort port, const DesktopSession& session, const AvailableBackends& available) {
    if (session.compositor == Compositor::Gnome && available.gnomeShell && gnomeShellServes(port)) {
        return gnomeShellBackend(port);
    }
    const bool kwinTried = available.kwin.ready || !available.kwin.problem.empty();
    if (session.compositor == Compositor::Kde && kwinTried && kwinServes(port)) {
        return kwinOrWithout(port, session, available);
    }
    if (!available.wlroots.empty() && wlrootsServes(port)) {
        return wlrootsBackend(port, available);
    }
    return withoutAdapter(port, session, available);
}

PortChoice forcedGnomeShell(WindowPort port, const DesktopSession& session, const AvailableBackends& available) {
    if (!gnomeShellServes(port)) {
        return automatic(port, session, AvailableBackends{available.x11});
    }
    if (!available.gnomeShell) {
        return noBackend(port, "VEXA_DESKTOP asks for gnome, its Shell extension does not answer");
    }
    return gnomeShellBackend(port);
}

PortChoice forcedKWin(WindowPort port, const DesktopSession& session, const AvailableBackends& available) {
    if (!kwinServes(port)) {
        return automatic(port, session, AvailableBackends{available.x11});
    }
    return available.kwin.ready ? kwinBackend(port)
                                : noBackend(port, "VEXA_DESKTOP asks for kde: " + available.kwin.problem);
}

PortChoice forcedWlroots(WindowPort port, const DesktopSession& session, const std::string& setting,
                         const AvailableBackends& available) {
    if (!wlrootsServes(port)) {
        return automatic(port, session, AvailableBackends{available.x11});
    }
    if (available.wlroots.empty()) {
        return noBackend(port, "VEXA_DESKTOP asks for " + setting + ", its adapter does not answer");
    }
    return wlrootsBackend(port, available);
}

// Settings other than these choose by the session, with a note that they mean nothing.
bool namesBackend(const std::string& setting) {
    return setting == "x11" || setting == "gnome" || setting == "kde" || setting == "none" ||
           namesWlrootsAdapter(setting);
}

PortChoice withSettingNote(PortChoice choice, const std::string& setting) {
    if (!setting.empty() && !namesBackend(setting)) {
        choice.statement +=
            "; VEXA_DESKTOP \"" + setting + "\" is not x11, gnome, kde, wlroots, sway, hyprland or none";
    }
    return choice;
}

PortChoice waylandHotKeys(const DesktopSession& session, const AvailableBackends& available,
                          const PortalState& portal) {
    if (portal.offered) {
        return {DesktopBackend::Portal, portName(WindowPort::HotKeys) + ": " + portal.description, {}};
    }
    const std::string missing = "no GlobalShortcuts portal (" + portal.description + ")";
    if (available.x11 && !session.xDisplay.empty()) {
        PortChoice choice = x11Backend(WindowPort::HotKeys, session);
        choice.statement += "; " + missing;
        return choice;
    }
    return noBackend(WindowPort::HotKeys, missing + (available.x11 ? ", and no XWayland" : ", and built without X11"));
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

bool wantsGnomeShell(const DesktopSession& session, const std::string& setting) {
    if (setting == "x11" || setting == "none") {
        return false;
    }
    return setting == "gnome" || session.compositor == Compositor::Gnome;
}

bool wantsKWin(const DesktopSession& session, const std::string& setting) {
    return setting == "kde" || (setting.empty() && session.compositor == Compositor::Kde);
}

PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting,
                            const AvailableBackends& available) {
    if (setting == "none") {
        return noBackend(port, "VEXA_DESKTOP is none");
    }
    if (setting == "x11") {
        return available.x11 ? x11Backend(port, session)
                             : noBackend(port, "VEXA_DESKTOP asks for x11, built without it");
    }
    if (setting == "gnome") {
        return forcedGnomeShell(port, session, available);
    }
    if (setting == "kde") {
        return forcedKWin(port, session, available);
    }
    if (namesWlrootsAdapter(setting)) {
        return forcedWlroots(port, session, setting, available);
    }
    return withSettingNote(automatic(port, session, available), setting);
}

bool asksPortal(const DesktopSession& session, const std::string& setting) {
    return session.kind == SessionKind::Wayland && setting != "none" && setting != "x11";
}

PortChoice chooseHotKeyPort(const DesktopSession& session, const std::string& setting,
                            const AvailableBackends& available, const PortalState& portal) {
    PortChoice choice = asksPortal(session, setting)
                            ? withSettingNote(waylandHotKeys(session, available, portal), setting)
                            : chooseWindowPort(WindowPort::HotKeys, session, setting, available);
    if (driverReportsHotKeys(session, choice.backend)) {
        choice.statement += "; the driver reports it from a real keyboard it holds";
    }
    return choice;
}

bool driverReportsHotKeys(const DesktopSession& session, DesktopBackend hotKeys) {
    return session.kind == SessionKind::Wayland && hotKeys != DesktopBackend::Portal;
}

} // namespace vexa::platform
