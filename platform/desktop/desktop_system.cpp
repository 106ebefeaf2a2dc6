#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/portal_offer.h"
#include "platform/desktop/session_backends.h"
#include "platform/desktop/window_ports.h"
#include "platform/desktop/wlroots_ports.h"

#include <cstdlib>

namespace vexa::platform {

namespace {

struct DesktopPorts {
    std::unique_ptr<Foreground> foreground;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<Session> session;
    std::unique_ptr<WindowCommands> windowCommands;
};

class SystemDesktop final : public Desktop {
public:
    explicit SystemDesktop(DesktopPorts ports) : m_ports(std::move(ports)) {}

    std::optional<ForegroundWindow> foregroundWindow() override { return m_ports.foreground->foregroundWindow(); }
    std::optional<std::string> unavailableReason() override { return m_ports.foreground->unavailableReason(); }
    std::vector<ProcessEntry> processSnapshot() override { return m_ports.processes->processSnapshot(); }
    std::optional<std::string> executableName(ProcessId processId) override {
        return m_ports.processes->executableName(processId);
    }
    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) override {
        return m_ports.hotKeys->RegisterHotKey(receiver, id, modifiers, virtualKey);
    }
    bool UnregisterHotKey(HotKeyReceiver receiver, int id) override {
        return m_ports.hotKeys->UnregisterHotKey(receiver, id);
    }
    void setHotKeyHandler(HotKeyHandler handler) override { m_ports.hotKeys->setHotKeyHandler(std::move(handler)); }
    void setHotKeyAnswerHandler(HotKeyAnswerHandler handler) override {
        m_ports.hotKeys->setHotKeyAnswerHandler(std::move(handler));
    }
    void setSessionHandler(SessionHandler handler) override { m_ports.session->setSessionHandler(std::move(handler)); }
    std::optional<ForegroundInfo> GetForegroundWindow() override {
        return m_ports.windowCommands->GetForegroundWindow();
    }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        m_ports.windowCommands->SendSysCommand(window, command);
    }
    void BringToFront(std::uint64_t busWindow) override { m_ports.windowCommands->BringToFront(busWindow); }

private:
    DesktopPorts m_ports;
};

// The backends found for this session, from which each port takes the one chosen for it.
struct FoundBackends {
    WindowPorts x11;
    WindowPorts gnomeShell;
    WindowPorts kwin;
    WindowPorts wlroots;
};

template <typename Port>
std::unique_ptr<Port> chosen(const PortChoice& choice, std::unique_ptr<Port> WindowPorts::*port, FoundBackends& found,
                             std::unique_ptr<Port> absent) {
    switch (choice.backend) {
    case DesktopBackend::X11:
        return std::move(found.x11.*port);
    case DesktopBackend::GnomeShell:
        return std::move(found.gnomeShell.*port);
    case DesktopBackend::KWin:
        return std::move(found.kwin.*port);
    case DesktopBackend::Wlroots:
        return std::move(found.wlroots.*port);
    case DesktopBackend::Portal:
    case DesktopBackend::None:
        break;
    }
    return absent;
}

// An adapter that cannot raise windows leaves that to the backend the session would have had without it.
std::unique_ptr<WindowCommands> chosenCommands(const PortChoice& choice, const PortChoice& withoutAdapter,
                                               FoundBackends& found) {
    std::unique_ptr<WindowCommands> commands =
        chosen(choice, &WindowPorts::windowCommands, found, createAbsentWindowCommands());
    if (choice.backend != DesktopBackend::GnomeShell && choice.backend != DesktopBackend::KWin &&
        choice.backend != DesktopBackend::Wlroots) {
        return commands;
    }
    return raisingThrough(std::move(commands),
                          chosen(withoutAdapter, &WindowPorts::windowCommands, found, createAbsentWindowCommands()));
}

std::unique_ptr<HotKeys> chosenHotKeys(const PortChoice& choice, FoundBackends& found, PortalHotKeysOffer& portal) {
    if (choice.backend == DesktopBackend::Portal) {
        return std::move(portal.hotKeys);
    }
    return chosen(choice, &WindowPorts::hotKeys, found, createAbsentHotKeys(choice.reason));
}

std::unique_ptr<Session> chooseSession(std::vector<std::string>& statements) {
    if (auto logind = createLogindSession()) {
        statements.emplace_back("session: logind on the system bus");
        return logind;
    }
    statements.emplace_back("session: none (built without logind)");
    return createAbsentSession();
}

} // namespace

DesktopChoice createDesktop(const DesktopSession& session, const std::string& setting) {
    FoundBackends found{createX11WindowPorts(), {}, {}, {}};
    AvailableBackends available{found.x11.foreground != nullptr, false, {}, {}};
    std::string adapterMissing;
    if (wantsGnomeShell(session, setting)) {
        FoundPorts gnomeShell = findGnomeShellPorts();
        found.gnomeShell = std::move(gnomeShell.ports);
        available.gnomeShell = found.gnomeShell.foreground != nullptr;
        adapterMissing = std::move(gnomeShell.missing);
    }
    if (wantsKWin(session, setting)) {
        KWinPorts kwin = createKWinWindowPorts();
        available.kwin = {kwin.foreground != nullptr, std::move(kwin.problem)};
        found.kwin = {std::move(kwin.foreground), nullptr, std::move(kwin.windowCommands)};
    }
    CompositorPorts wlroots = createWlrootsPorts(session, setting);
    found.wlroots = {std::move(wlroots.foreground), nullptr, std::move(wlroots.windowCommands)};
    available.wlroots = wlroots.served;
    if (!wlroots.failure.empty()) {
        adapterMissing = "no wlroots adapter answers: " + wlroots.failure;
    }
    const PortChoice foreground = chooseWindowPort(WindowPort::Foreground, session, setting, available);
    PortalHotKeysOffer portal = asksPortal(session, setting) ? offerSessionPortalHotKeys() : PortalHotKeysOffer{};
    const PortChoice hotKeys =
        chooseHotKeyPort(session, setting, available, {portal.hotKeys != nullptr, portal.description});
    const PortChoice commands = chooseWindowPort(WindowPort::WindowCommands, session, setting, available);
    const PortChoice commandsWithoutAdapter =
        chooseWindowPort(WindowPort::WindowCommands, session,
                         setting == "gnome" || setting == "kde" || namesWlrootsAdapter(setting) ? "" : setting,
                         AvailableBackends{available.x11});
    std::vector<std::string> statements{foreground.statement, hotKeys.statement, commands.statement};
    DesktopPorts ports{chosen(foreground, &WindowPorts::foreground, found, createAbsentForeground(foreground.reason)),
                       createProcProcesses(), chosenHotKeys(hotKeys, found, portal), chooseSession(statements),
                       chosenCommands(commands, commandsWithoutAdapter, found)};
    statements.emplace_back("processes: /proc");
    if (!adapterMissing.empty()) {
        statements.push_back(std::move(adapterMissing));
    }
    return {std::make_unique<SystemDesktop>(std::move(ports)), std::move(statements),
            driverReportsHotKeys(session, hotKeys.backend)};
}

DesktopChoice createSystemDesktopChoice() {
    const char* setting = std::getenv("VEXA_DESKTOP");
    return createDesktop(probeSession(), setting != nullptr ? setting : "");
}

std::unique_ptr<Desktop> createSystemDesktop() {
    return createSystemDesktopChoice().desktop;
}

} // namespace vexa::platform
