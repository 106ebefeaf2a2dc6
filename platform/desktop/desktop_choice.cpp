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

bool servedByKWin(WindowPort port) {
    return port != WindowPort::HotKeys;
}

PortChoice kwinBackend(WindowPort port) {
    return {DesktopBackend::KWin, portName(port) + ": KWin, through Lookout's script on the session bus", {}};
}

PortChoice withoutAdapter(WindowPort port, const DesktopSession& session, bool x11Built) {
    if (!x11Built) {
        return noBackend(port, "built without X11");
    }
    if (session.kind == SessionKind::Wayland && session.xDisplay.empty()) {
        return noBackend(port,
                         "no adapter for " + compositorName(session.compositor) + " on Wayland yet, and no XWayland");
    }
    return x11Backend(port, session);
}

PortChoice automatic(WindowPort port, const DesktopSession& session, bool x11Built, const AdapterProbe& kwin) {
    if (session.compositor != Compositor::Kde || !servedByKWin(port) || (!kwin.ready && kwin.problem.empty())) {
        return withoutAdapter(port, session, x11Built);
    }
    if (kwin.ready) {
        return kwinBackend(port);
    }
    const std::string why = "KWin's script does not run: " + kwin.problem;
    PortChoice choice = withoutAdapter(port, session, x11Built);
    if (choice.backend == DesktopBackend::None) {
        return noBackend(port, why);
    }
    choice.statement += "; " + why;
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

bool wantsKWin(const DesktopSession& session, const std::string& setting) {
    return setting == "kde" || (setting.empty() && session.compositor == Compositor::Kde);
}

PortChoice chooseWindowPort(WindowPort port, const DesktopSession& session, const std::string& setting, bool x11Built,
                            const AdapterProbe& kwin) {
    if (setting == "none") {
        return noBackend(port, "VEXA_DESKTOP is none");
    }
    if (setting == "x11") {
        return x11Built ? x11Backend(port, session) : noBackend(port, "VEXA_DESKTOP asks for x11, built without it");
    }
    if (setting == "kde" && servedByKWin(port)) {
        return kwin.ready ? kwinBackend(port) : noBackend(port, "VEXA_DESKTOP asks for kde: " + kwin.problem);
    }
    PortChoice choice = automatic(port, session, x11Built, kwin);
    if (!setting.empty() && setting != "kde") {
        choice.statement += "; VEXA_DESKTOP \"" + setting + "\" is not x11, kde or none";
    }
    return choice;
}

} // namespace vexa::platform
