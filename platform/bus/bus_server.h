#pragma once

// The listening side of a program on the bus. One I/O thread accepts connections from programs of the
// same user and answers what it can answer alone: finding a window, so that a program busy in a long
// handler can still be found. A connection that carries messages is handed over with its first message
// to the window thread, which reads it itself from then on (IncomingConnections), so that a message
// wakes only the thread that handles it. When the window thread must see what has reached the I/O
// thread before it goes on (catchUp), it reads that in the I/O thread's place.

#include "platform/bus/bus_local.h"
#include "platform/bus/frame.h"
#include "platform/bus/inheriting_mutex.h"
#include "platform/bus/socket_util.h"

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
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

// A program keeps at most this many connections waiting on its I/O thread, and as many carrying
// messages to its window thread. Beyond that the connection idle longest is closed, so that idle
// connections never use up the program's descriptors; a program whose connection was closed connects
// again when it next has something to say.
inline constexpr std::size_t MAX_CONNECTIONS_PER_THREAD = 64;

// An accepted connection and the frames read from it so far.
struct BusPeer {
    std::shared_ptr<BusConnection> connection;
    FrameReader reader;
    pid_t pid = 0;
    std::chrono::steady_clock::time_point lastActive = std::chrono::steady_clock::now();

    // Reads what has arrived; false when the connection has ended or sent a malformed frame (logged).
    bool receive();
    // Logs a frame that has no place on a connection to this program.
    void logUnexpected() const;
};

// Answers a Find with the first matching window of this program.
bool answerFind(BusConnection& connection, LocalBus& local, const Frame& query);

// Connections on their way from the I/O thread to the window thread, each with the message that
// showed what it is for.
class BusHandover {
public:
    struct Item {
        BusPeer peer;
        Frame first;
    };

    BusHandover();
    void push(Item item);
    std::vector<Item> take();
    // Readable while connections wait.
    int eventFd() const { return m_event.get(); }

private:
    InheritingMutex m_mutex;
    std::vector<Item> m_items;
    UniqueFd m_event;
};

class BusServer {
public:
    BusServer(std::filesystem::path socketPath, UniqueFd listener, LocalBus& local, BusHandover& handover);
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    static std::unique_ptr<BusServer> start(const std::filesystem::path& socketPath, LocalBus& local,
                                            BusHandover& handover);

    // Returns once everything that had reached the I/O thread's descriptors by the call has been read, and
    // the messages among it handed over, or after `timeout` when a round of reading in progress does not
    // end. A message on a connection the I/O thread still holds is invisible to the window thread until
    // then: the window thread calls this before it takes in driver events, so that an event does not
    // overtake a message sent before it. The caller reads what waits itself instead of waking the I/O
    // thread and waiting for it: a real-time window thread would otherwise wait behind every busy process
    // of a loaded machine for a thread at normal priority.
    void catchUp(std::chrono::milliseconds timeout);

private:
    enum class Outcome { Keep, Drop, HandedOver };

    void serve();
    // The listener, or nothing while accepting rests, and the connections held; under m_readingMutex.
    std::vector<pollfd> watched() const;
    // Reads from the descriptors of `polled` (as watched() gave them) that a poll found ready; under
    // m_readingMutex.
    void readPolled(std::span<const pollfd> polled);
    void accept();
    void closeIdleLongest();
    Outcome readFrom(BusPeer& peer);

    std::filesystem::path m_socketPath;
    UniqueFd m_listener;
    UniqueFd m_stop;
    // Tells the I/O thread that a catch-up changed the connections it polls.
    UniqueFd m_changed;
    // Everything below, and all reading of the connections held, is under this lock, taken by the I/O
    // thread for a round of reading and by a catch-up. m_rounds counts the catch-ups that read: a poll
    // of the I/O thread that began before one of them may be of connections closed since.
    InheritingMutex m_readingMutex;
    std::uint64_t m_rounds = 0;
    LocalBus& m_local;
    BusHandover& m_handover;
    std::vector<BusPeer> m_peers;
    // While the process has no descriptor left, the listener is not asked again before this time: the
    // connection that waits keeps it readable, and asking again at once would only spin.
    std::chrono::steady_clock::time_point m_acceptResumes;
    std::thread m_thread;
};

} // namespace vexa::platform
