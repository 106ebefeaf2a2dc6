/*
 * Joins the window, process and session services into one `Desktop` by forwarding each call to the
 * member responsible. `X11Desktop` takes the windows and hot keys, `ProcProcesses` the process
 * queries. The session watch is the exception: it exists only while a handler is set.
 */
#include "platform/desktop/desktop.h"
#include "platform/desktop/logind_session.h"
#include "platform/desktop/proc_processes.h"
#include "platform/desktop/x11_desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace vexa::platform {

namespace {

class SystemDesktop final : public Desktop {
public:
    std::optional<ForegroundWindow> foregroundWindow() override { return m_windows.foregroundWindow(); }
    std::vector<ProcessEntry> processSnapshot() override { return m_processes.snapshot(); }
    std::optional<std::string> executableName(ProcessId processId) override {
        return m_processes.executableName(processId);
    }
    bool RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) override {
        return m_windows.registerHotKey({receiver, id, modifiers, virtualKey});
    }
    bool UnregisterHotKey(HotKeyReceiver receiver, int id) override { return m_windows.unregisterHotKey(receiver, id); }
    void setHotKeyHandler(HotKeyHandler handler) override { m_windows.setHotKeyHandler(std::move(handler)); }
    void setSessionHandler(SessionHandler handler) override;
    std::optional<std::string> unavailableReason() override { return m_windows.unavailableReason(); }
    // Not the same query as `foregroundWindow` above: this one serves the window commands and
    // returns a `ForegroundInfo`, without going through the other.
    std::optional<ForegroundInfo> GetForegroundWindow() override { return m_windows.focusedWindow(); }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        m_windows.sendSysCommand(window, command);
    }
    void BringToFront(std::uint64_t busWindow) override { m_windows.bringToFront(busWindow); }

private:
    // One object holds both the hot-key registrations and their handler, so calls for either must
    // reach this same instance.
    X11Desktop m_windows;
    ProcProcesses m_processes;
    std::unique_ptr<LogindSessionWatch> m_session;
};

// The old watch is destroyed before a new one is made, so two never exist side by side. With an
// empty handler, or before a QCoreApplication exists, none is created, and a handler passed too
// early is not kept for later.
void SystemDesktop::setSessionHandler(SessionHandler handler) {
    m_session.reset();
    if (handler && QCoreApplication::instance() != nullptr) {
        m_session = std::make_unique<LogindSessionWatch>(QDBusConnection::systemBus(), std::move(handler));
    }
}

} // namespace

std::unique_ptr<Desktop> createSystemDesktop() {
    return std::make_unique<SystemDesktop>();
}

} // namespace vexa::platform
