#pragma once

// The bus between the user's programs: each program that owns windows listens on
// "$XDG_RUNTIME_DIR/vexa/bus-<pid>.sock"; a window handle names the process, so a message goes
// straight to the program that owns the window. Only programs of the same user are served, on both
// ends of a connection.
//
// Make it on the window thread. Posts may come from any thread; a send to another program from the
// window thread keeps handling the messages other programs send to this one while it waits, so two
// programs that send to each other do not lock up.

#include "platform/bus/bus_incoming.h"
#include "platform/bus/bus_local.h"
#include "platform/bus/bus_server.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vexa::platform {

class SocketBus : public Bus {
public:
    explicit SocketBus(Loop& loop);
    ~SocketBus() override;
    SocketBus(const SocketBus&) = delete;
    SocketBus& operator=(const SocketBus&) = delete;

    WindowHandle createWindow(MessageTarget& window, std::string_view className, std::string_view title) override;
    void destroyWindow(WindowHandle window) override;
    WindowHandle findWindow(const std::optional<std::string>& className,
                            const std::optional<std::string>& title) override;
    bool postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) override;
    LResult sendCopyData(WindowHandle window, WindowHandle from, std::uintptr_t identifier,
                         std::span<const std::byte> data) override;

private:
    struct Outgoing;

    bool isLocal(WindowHandle window) const;
    std::filesystem::path socketPath(std::uint32_t pid) const;
    // The connection to the program, made when there is none; `reused` tells whether it was there.
    std::shared_ptr<Outgoing> outgoing(std::uint32_t pid, bool* reused);
    // The connection on which `frame` was written, or nothing when it could not be written.
    std::shared_ptr<Outgoing> written(std::uint32_t pid, const Frame& frame);
    void forget(std::uint32_t pid, const std::shared_ptr<Outgoing>& connection);
    LResult exchange(WindowHandle window, Frame frame);
    bool waitForReply(Outgoing& connection, std::uint64_t sequence, LResult& result);
    WindowHandle findIn(std::uint32_t pid, const Frame& query);

    LocalBus m_local;
    const std::thread::id m_windowThread;
    const std::uint32_t m_pid;
    std::optional<std::filesystem::path> m_folder;
    BusHandover m_handover;
    IncomingConnections m_incoming;
    std::unique_ptr<BusServer> m_server;
    std::mutex m_outgoingMutex;
    std::map<std::uint32_t, std::shared_ptr<Outgoing>> m_outgoing;
    std::atomic<std::uint64_t> m_nextSequence{1};
};

} // namespace vexa::platform
