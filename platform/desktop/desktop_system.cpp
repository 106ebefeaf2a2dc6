#include "platform/desktop/desktop.h"
#include "platform/desktop/desktop_choice.h"
#include "platform/desktop/session_backends.h"
#include "platform/desktop/window_ports.h"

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

template <typename Port>
std::unique_ptr<Port> chosen(const PortChoice& choice, std::unique_ptr<Port>& x11, std::unique_ptr<Port>& kwin,
                             std::unique_ptr<Port> absent) {
    switch (choice.backend) {
    case DesktopBackend::X11:
        return std::move(x11);
    case DesktopBackend::KWin:
        return std::move(kwin);
    case DesktopBackend::None:
        break;
    }
    return absent;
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
    WindowPorts x11 = createX11WindowPorts();
    const bool x11Built = x11.foreground != nullptr;
    KWinPorts kwin = wantsKWin(session, setting) ? createKWinWindowPorts() : KWinPorts{};
    const AdapterProbe kwinProbe{kwin.foreground != nullptr, kwin.problem};
    const PortChoice foreground = chooseWindowPort(WindowPort::Foreground, session, setting, x11Built, kwinProbe);
    const PortChoice hotKeys = chooseWindowPort(WindowPort::HotKeys, session, setting, x11Built, kwinProbe);
    const PortChoice commands = chooseWindowPort(WindowPort::WindowCommands, session, setting, x11Built, kwinProbe);
    std::vector<std::string> statements{foreground.statement, hotKeys.statement, commands.statement};
    std::unique_ptr<HotKeys> noKWinHotKeys;
    DesktopPorts ports{chosen(foreground, x11.foreground, kwin.foreground, createAbsentForeground(foreground.reason)),
                       createProcProcesses(),
                       chosen(hotKeys, x11.hotKeys, noKWinHotKeys, createAbsentHotKeys(hotKeys.reason)),
                       chooseSession(statements),
                       chosen(commands, x11.windowCommands, kwin.windowCommands, createAbsentWindowCommands())};
    statements.emplace_back("processes: /proc");
    return {std::make_unique<SystemDesktop>(std::move(ports)), std::move(statements)};
}

DesktopChoice createSystemDesktopChoice() {
    const char* setting = std::getenv("VEXA_DESKTOP");
    return createDesktop(probeSession(), setting != nullptr ? setting : "");
}

std::unique_ptr<Desktop> createSystemDesktop() {
    return createSystemDesktopChoice().desktop;
}

} // namespace vexa::platform
