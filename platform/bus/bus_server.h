#pragma once

// The listening side of a program on the bus: one I/O thread accepts connections from programs of the
// same user, reads their frames and answers what it can answer alone (finding a window). Posts go to
// the window thread's loop; sent messages go to the inbox, which the window thread empties either from
// its loop or while it waits for the answer to a send of its own.

#include "platform/bus/bus_local.h"
#include "platform/bus/frame.h"
#include "platform/bus/socket_util.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa::platform {

// One accepted connection. Writes come from the I/O thread (answers to Find) and from the window thread
// (answers to Send), so they are serialised; once closed, late answers are dropped instead of going to
// whatever file the descriptor number is reused for.
class BusConnection {
public:
    explicit BusConnection(UniqueFd fd) : m_fd(std::move(fd)) {}
    int fd() const { return m_fd.get(); }
    bool write(const Frame& frame);
    void close();

private:
    std::mutex m_mutex;
    UniqueFd m_fd;
};

// Messages sent to this program's windows by other programs, waiting for the window thread.
class BusInbox {
public:
    struct Item {
        std::shared_ptr<BusConnection> connection;
        Frame frame;
    };

    BusInbox();
    void push(Item item);
    std::optional<Item> pop();
    // Readable while items wait, so a thread that waits for its own answer can wake for them.
    int eventFd() const { return m_event.get(); }

private:
    std::mutex m_mutex;
    std::deque<Item> m_items;
    UniqueFd m_event;
};

class BusServer {
public:
    // `drain` is queued on the window thread's loop whenever a sent message arrives.
    BusServer(std::filesystem::path socketPath, UniqueFd listener, LocalBus& local, BusInbox& inbox);
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    static std::unique_ptr<BusServer> start(const std::filesystem::path& socketPath, LocalBus& local,
                                            BusInbox& inbox, std::function<void()> drain);

private:
    struct Peer {
        std::shared_ptr<BusConnection> connection;
        FrameReader reader;
        pid_t pid = 0;
    };

    void serve();
    void accept();
    // False when the peer is to be dropped.
    bool readFrom(Peer& peer);
    bool handle(Peer& peer, Frame frame);

    std::filesystem::path m_socketPath;
    UniqueFd m_listener;
    UniqueFd m_stop;
    LocalBus& m_local;
    BusInbox& m_inbox;
    std::function<void()> m_drain;
    std::vector<Peer> m_peers;
    std::thread m_thread;
};

} // namespace vexa::platform
