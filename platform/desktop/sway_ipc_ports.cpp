#include "platform/desktop/sway_ipc_protocol.h"
#include "platform/desktop/unix_stream.h"
#include "platform/desktop/wlroots_ports.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>

namespace vexa::platform {

namespace {

constexpr int REPLY_TIMEOUT_MS = 2000;

// One connection subscribed to window and workspace events keeps the window that has the focus; sway
// reports every focus change, title change and closing, and the focus moving to an empty workspace, so
// nothing is asked while Lookout runs.
class SwayIpcConnection {
public:
    explicit SwayIpcConnection(UnixStream stream)
        : m_stream(std::move(stream)), m_notifier(m_stream.descriptor(), QSocketNotifier::Read) {
        m_notifier.setEnabled(false);
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readEvents(); });
    }

    // Subscribes, then reads the tree: events that come before the tree's reply are older than it.
    std::string start() {
        const std::optional<I3IpcMessage> subscribed = request(I3_IPC_SUBSCRIBE, R"(["window","workspace"])");
        if (!subscribed || !subscriptionAccepted(subscribed->payload)) {
            return "sway did not accept the subscription to window events";
        }
        if (!request(I3_IPC_GET_TREE, {})) {
            return "sway did not send its tree of windows";
        }
        m_notifier.setEnabled(true);
        return {};
    }

    std::optional<ForegroundWindow> focused() const { return m_focused; }
    std::optional<std::string> lostReason() const {
        return m_lost ? std::optional<std::string>("the connection to sway's IPC socket closed") : std::nullopt;
    }

private:
    // The reply to a request; the events that come before it are taken in order.
    std::optional<I3IpcMessage> request(std::uint32_t type, std::string_view payload) {
        if (!m_stream.writeAll(encodeI3IpcMessage(type, payload), REPLY_TIMEOUT_MS)) {
            return std::nullopt;
        }
        const QDeadlineTimer deadline(REPLY_TIMEOUT_MS);
        while (!deadline.hasExpired()) {
            while (std::optional<I3IpcMessage> message = m_reader.next()) {
                take(*message);
                if (message->type == type) {
                    return message;
                }
            }
            const std::optional<std::string> bytes = m_stream.readSome(static_cast<int>(deadline.remainingTime()));
            if (!bytes || m_reader.broken()) {
                return std::nullopt;
            }
            m_reader.append(*bytes);
        }
        return std::nullopt;
    }

    void take(const I3IpcMessage& message) {
        if (message.type == I3_IPC_WINDOW_EVENT) {
            m_focused = afterWindowEvent(m_focused, windowEventEffect(message.payload));
        } else if (message.type == I3_IPC_WORKSPACE_EVENT) {
            m_focused = afterWindowEvent(m_focused, workspaceEventEffect(message.payload));
        } else if (message.type == I3_IPC_GET_TREE) {
            m_focused = focusedWindowOfTree(message.payload);
        }
    }

    void readEvents() {
        const std::optional<std::string> bytes = m_stream.readSome(0);
        if (bytes) {
            m_reader.append(*bytes);
            while (std::optional<I3IpcMessage> message = m_reader.next()) {
                take(*message);
            }
        }
        if (!bytes || m_reader.broken()) {
            m_lost = true;
            m_focused.reset();
            m_notifier.setEnabled(false);
        }
    }

    UnixStream m_stream;
    QSocketNotifier m_notifier;
    I3IpcReader m_reader;
    std::optional<ForegroundWindow> m_focused;
    bool m_lost = false;
};

class SwayIpcForeground final : public Foreground {
public:
    explicit SwayIpcForeground(std::shared_ptr<SwayIpcConnection> sway) : m_sway(std::move(sway)) {}
    std::optional<ForegroundWindow> foregroundWindow() override { return m_sway->focused(); }
    std::optional<std::string> unavailableReason() override { return m_sway->lostReason(); }

private:
    std::shared_ptr<SwayIpcConnection> m_sway;
};

// sway tiles: a window there is never maximised or minimised (fullscreen and the scratchpad are other
// actions), so the focused window allows neither and the window keys leave it as it is. Nor can a
// program's message-bus window be told apart among sway's windows, so BringToFront does nothing.
class SwayIpcWindowCommands final : public WindowCommands {
public:
    explicit SwayIpcWindowCommands(std::shared_ptr<SwayIpcConnection> sway) : m_sway(std::move(sway)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override {
        const std::optional<ForegroundWindow> focused = m_sway->focused();
        if (!focused) {
            return std::nullopt;
        }
        return ForegroundInfo{focused->window, 0, false};
    }
    void SendSysCommand(std::uint64_t, std::uint32_t) override {}
    void BringToFront(std::uint64_t) override {}

private:
    std::shared_ptr<SwayIpcConnection> m_sway;
};

} // namespace

CompositorPorts createSwayIpcPorts(const std::string& socketPath) {
    CompositorPorts ports;
    if (socketPath.empty()) {
        ports.failure = "SWAYSOCK is not set; start Lookout from within the sway session";
        return ports;
    }
    std::string failure;
    std::optional<UnixStream> stream = UnixStream::connectTo(socketPath, failure);
    if (!stream) {
        ports.failure = "sway's IPC socket: " + failure;
        return ports;
    }
    if (!stream->servedBySameUser()) {
        ports.failure = "sway's IPC socket " + socketPath + " is served by another user";
        return ports;
    }
    auto sway = std::make_shared<SwayIpcConnection>(std::move(*stream));
    if (const std::string refusal = sway->start(); !refusal.empty()) {
        ports.failure = refusal;
        return ports;
    }
    ports.foreground = std::make_unique<SwayIpcForeground>(sway);
    ports.windowCommands = std::make_unique<SwayIpcWindowCommands>(sway);
    ports.served = "sway IPC (process ids; sway has no maximise or minimise)";
    return ports;
}

} // namespace vexa::platform
