#include "platform/desktop/hyprland_ipc_protocol.h"
#include "platform/desktop/unix_stream.h"
#include "platform/desktop/window_commands.h"
#include "platform/desktop/wlroots_ports.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

namespace vexa::platform {

namespace {

constexpr int REPLY_TIMEOUT_MS = 1000;
// The active window's reply is a few hundred bytes; a longer one is not Hyprland's.
constexpr std::size_t MAX_REPLY_BYTES = 1024 * 1024;

// Hyprland's request socket answers one request per connection, then closes it.
std::optional<std::string> askHyprland(const std::string& socketPath, std::string_view request) {
    std::string failure;
    std::optional<UnixStream> stream = UnixStream::connectTo(socketPath, failure);
    if (!stream || !stream->servedBySameUser() || !stream->writeAll(request, REPLY_TIMEOUT_MS)) {
        return std::nullopt;
    }
    std::string reply;
    const QDeadlineTimer deadline(REPLY_TIMEOUT_MS);
    while (!deadline.hasExpired() && reply.size() <= MAX_REPLY_BYTES) {
        const std::optional<std::string> bytes = stream->readSome(static_cast<int>(deadline.remainingTime()));
        if (!bytes) {
            return reply;
        }
        reply += *bytes;
    }
    return std::nullopt;
}

// The event socket says when the focus moves; the process id comes from asking for the active window then.
class HyprlandConnection {
public:
    HyprlandConnection(const std::string& folder, UnixStream events)
        : m_requests(folder + "/.socket.sock"), m_events(std::move(events)),
          m_notifier(m_events.descriptor(), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readEvents(); });
    }

    bool refresh() {
        const std::optional<std::string> reply = askHyprland(m_requests, "j/activewindow");
        if (!reply) {
            return false;
        }
        m_active = activeWindowOfReply(*reply);
        return true;
    }

    std::optional<HyprlandWindow> active() const { return m_active; }
    const std::string& requestSocket() const { return m_requests; }
    std::optional<std::string> lostReason() const {
        return m_lost ? std::optional<std::string>("the connection to Hyprland's event socket closed") : std::nullopt;
    }

private:
    void readEvents() {
        const std::optional<std::string> bytes = m_events.readSome(0);
        if (!bytes) {
            m_lost = true;
            m_active.reset();
            m_notifier.setEnabled(false);
            return;
        }
        m_lines.append(*bytes);
        bool changed = false;
        for (const std::string& line : m_lines.takeLines()) {
            changed = changed || changesActiveWindow(line);
        }
        if (changed) {
            refresh();
        }
    }

    std::string m_requests;
    UnixStream m_events;
    QSocketNotifier m_notifier;
    LineReader m_lines;
    std::optional<HyprlandWindow> m_active;
    bool m_lost = false;
};

class HyprlandForeground final : public Foreground {
public:
    explicit HyprlandForeground(std::shared_ptr<HyprlandConnection> hyprland) : m_hyprland(std::move(hyprland)) {}
    std::optional<ForegroundWindow> foregroundWindow() override {
        const std::optional<HyprlandWindow> active = m_hyprland->active();
        return active ? std::optional<ForegroundWindow>(active->window) : std::nullopt;
    }
    std::optional<std::string> unavailableReason() override { return m_hyprland->lostReason(); }

private:
    std::shared_ptr<HyprlandConnection> m_hyprland;
};

// Hyprland maximises by its fullscreen mode 1, which keeps gaps and bars; it has no minimised state. A
// window already fullscreen or maximised stays so, as the command toggles. BringToFront does nothing: a
// program's message-bus window names none of Hyprland's windows.
class HyprlandWindowCommands final : public WindowCommands {
public:
    explicit HyprlandWindowCommands(std::shared_ptr<HyprlandConnection> hyprland) : m_hyprland(std::move(hyprland)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override {
        const std::optional<HyprlandWindow> active = m_hyprland->active();
        if (!active) {
            return std::nullopt;
        }
        return ForegroundInfo{active->window.window, WS_MAXIMIZEBOX, false};
    }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        if (command != SC_MAXIMIZE || !m_hyprland->refresh()) {
            return;
        }
        const std::optional<HyprlandWindow> active = m_hyprland->active();
        if (active && active->window.window == window && !active->fullscreen) {
            askHyprland(m_hyprland->requestSocket(), "dispatch fullscreen 1");
        }
    }
    void BringToFront(std::uint64_t) override {}

private:
    std::shared_ptr<HyprlandConnection> m_hyprland;
};

} // namespace

CompositorPorts createHyprlandIpcPorts(const std::string& socketFolder) {
    CompositorPorts ports;
    if (socketFolder.empty()) {
        ports.failure = "HYPRLAND_INSTANCE_SIGNATURE is not set or not a folder name; start Lookout from within "
                        "the Hyprland session";
        return ports;
    }
    std::string failure;
    std::optional<UnixStream> events = UnixStream::connectTo(socketFolder + "/.socket2.sock", failure);
    if (!events) {
        ports.failure = "Hyprland's event socket: " + failure;
        return ports;
    }
    if (!events->servedBySameUser()) {
        ports.failure = "Hyprland's sockets in " + socketFolder + " are served by another user";
        return ports;
    }
    auto hyprland = std::make_shared<HyprlandConnection>(socketFolder, std::move(*events));
    if (!hyprland->refresh()) {
        ports.failure = "Hyprland's request socket in " + socketFolder + " did not answer";
        return ports;
    }
    ports.foreground = std::make_unique<HyprlandForeground>(hyprland);
    ports.windowCommands = std::make_unique<HyprlandWindowCommands>(hyprland);
    ports.served = "Hyprland IPC (process ids; maximise, no minimise)";
    return ports;
}

} // namespace vexa::platform
