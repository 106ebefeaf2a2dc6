/*
 * Routes window messages by the process id in the handle: those for this program's windows go to
 * the local bus, the rest are encoded as frames and written to the owning program's socket. A
 * connection is opened on first use, shared between threads and dropped after a failure. A post
 * ends once its frame is written, while a send also waits for the reply with its sequence number.
 * The program itself starts listening when it creates its first window, so others can find it only
 * from then on.
 */
#include "platform/bus/bus_socket.h"

#include "platform/log/debug_log.h"
#include "platform/runtime/runtime_dir.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <vector>

namespace vexa::platform {

namespace {

// Finding a window asks every program; one that does not answer this quickly is passed over.
constexpr int FIND_TIMEOUT_MS = 1000;
constexpr int WRITE_TIMEOUT_MS = 1000;
// How long a driver event waits at most for what other programs sent before it to be read and handed
// over; the I/O thread's round of reading is only held up while it answers a program that does not read.
constexpr auto CATCH_UP_TIMEOUT = std::chrono::milliseconds(200);

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting forever. Fractions are cut off,
// so 0.6 ms left already counts as 0.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// Reads what has arrived into `reader`; false when the connection has ended or failed.
std::optional<std::uint32_t> pidOfSocketName(const std::string& name) {
    // For "bus-412.sock" the text between prefix and suffix gives 412. The size test turns away
    // "bus-.sock", and a listener's temporary "bus-412.sock.new" fails on its ending.
    constexpr std::string_view prefix = "bus-";
    constexpr std::string_view suffix = ".sock";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    std::uint32_t pid = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - suffix.size();
    const auto [end, error] = std::from_chars(first, last, pid);
    // from_chars stops at the first character that is no digit, so "bus-41x.sock" leaves `end`
    // short of `last`; a number beyond 32 bits sets the error.
    if (error != std::errc() || end != last || pid == 0) {
        return std::nullopt;
    }
    return pid;
}

} // namespace

// A connection to another program, used for this program's posts and sends to it. Replies are kept by
// sequence so that nested sends on the window thread (a send handled while waiting for another) each
// find their own.
struct SocketBus::Outgoing {
    explicit Outgoing(UniqueFd socket) : fd(std::move(socket)) {}

    UniqueFd fd;
    // Keeps frames from different threads whole on the stream; `broken` is set under it.
    std::mutex writeMutex;
    // Guards the reader and the replies while waiting. It is recursive because a message handled
    // during a wait may send to the same program again on the same thread.
    std::recursive_mutex exchangeMutex;
    FrameReader reader;
    std::map<std::uint64_t, LResult> replies;
    bool broken = false;

    bool write(const Frame& frame) {
        const std::vector<std::byte> bytes = encodeFrame(frame);
        std::lock_guard lock(writeMutex);
        return !broken && !bytes.empty() && writeAll(fd.get(), bytes, WRITE_TIMEOUT_MS);
    }
};

SocketBus::SocketBus(Loop& loop)
    : m_local(loop), m_windowThread(std::this_thread::get_id()), m_pid(static_cast<std::uint32_t>(getpid())),
      m_folder(runtimeDirectory()), m_incoming(m_local, m_handover) {}

SocketBus::~SocketBus() {
    // The catch-up callback holds a plain pointer to the server, so it is taken back before the
    // server goes.
    if (m_server) {
        m_local.loop().setCatchUp({});
    }
    m_server.reset();
}

WindowHandle SocketBus::createWindow(MessageTarget& window, std::string_view className, std::string_view title) {
    // If the server cannot start, the window is still made for use within this program, and the
    // next window tries again.
    if (!m_server && m_folder) {
        m_server = BusServer::start(socketPath(m_pid), m_local, m_handover);
        if (m_server) {
            m_incoming.start();
            m_local.loop().setCatchUp([server = m_server.get()] { server->catchUp(CATCH_UP_TIMEOUT); });
        }
    }
    return m_local.createWindow(window, className, title);
}

void SocketBus::destroyWindow(WindowHandle window) {
    m_local.destroyWindow(window);
}

WindowHandle SocketBus::findWindow(const std::optional<std::string>& className,
                                   const std::optional<std::string>& title) {
    if (const WindowHandle local = m_local.findWindow(className, title)) {
        return local;
    }
    if (!m_folder) {
        return 0;
    }
    // Gathered before any program is asked, since findIn may delete stale sockets from the folder
    // being listed. Sorting makes the lowest matching process id win, whatever the directory's
    // order.
    std::vector<std::uint32_t> pids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*m_folder, error)) {
        const std::optional<std::uint32_t> pid = pidOfSocketName(entry.path().filename().string());
        if (pid && *pid != m_pid) {
            pids.push_back(*pid);
        }
    }
    std::sort(pids.begin(), pids.end());
    Frame query;
    query.type = FrameType::Find;
    query.className = className;
    query.title = title;
    for (const std::uint32_t pid : pids) {
        if (const WindowHandle found = findIn(pid, query)) {
            return found;
        }
    }
    return 0;
}

WindowHandle SocketBus::findIn(std::uint32_t pid, const Frame& query) {
    bool refused = false;
    UniqueFd fd = connectSocket(socketPath(pid), &refused);
    if (!fd.valid()) {
        // Nobody listens: the program died without removing its socket.
        if (refused) {
            unlink(socketPath(pid).c_str());
        }
        return 0;
    }
    const std::vector<std::byte> bytes = encodeFrame(query);
    if (!peerIsSameUser(fd.get()) || bytes.empty() || !writeAll(fd.get(), bytes, FIND_TIMEOUT_MS)) {
        return 0;
    }
    FrameReader reader;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(FIND_TIMEOUT_MS);
    for (;;) {
        if (std::optional<Frame> answer = reader.next()) {
            // A program may name only its own windows: a handle with another process in its high
            // half counts as not found.
            return answer->type == FrameType::Found && windowProcess(answer->target) == pid ? answer->target : 0;
        }
        pollfd waiting{fd.get(), POLLIN, 0};
        // The deadline covers the whole wait for the answer, however many pieces it arrives in.
        if (poll(&waiting, 1, millisecondsUntil(deadline)) <= 0 || !receiveFrames(fd.get(), reader)) {
            return 0;
        }
    }
}

bool SocketBus::postMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (isLocal(window)) {
        return m_local.postMessage(window, message, wParam, lParam);
    }
    Frame frame;
    frame.type = FrameType::Post;
    frame.target = window;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    // True means that the frame was written to the socket, not that the window has handled it.
    return static_cast<bool>(written(windowProcess(window), frame));
}

LResult SocketBus::sendMessage(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam) {
    if (isLocal(window)) {
        return m_local.sendMessage(window, message, wParam, lParam);
    }
    Frame frame;
    frame.type = FrameType::Send;
    frame.target = window;
    frame.message = message;
    frame.wParam = wParam;
    frame.lParam = lParam;
    return exchange(window, std::move(frame));
}

LResult SocketBus::sendCopyData(WindowHandle window, WindowHandle from, std::uintptr_t identifier,
                                std::span<const std::byte> data) {
    // Tested before the route is chosen, so the bound is the same for local windows.
    if (data.size() > COPYDATA_MAX_BYTES) {
        return 0;
    }
    if (isLocal(window)) {
        return m_local.sendCopyData(window, from, identifier, data);
    }
    Frame frame;
    frame.type = FrameType::CopyData;
    frame.target = window;
    frame.from = from;
    frame.wParam = identifier;
    frame.data.assign(data.begin(), data.end());
    return exchange(window, std::move(frame));
}

bool SocketBus::isLocal(WindowHandle window) const {
    return windowProcess(window) == m_pid;
}

std::filesystem::path SocketBus::socketPath(std::uint32_t pid) const {
    // `m_folder` must be set here; the callers check it first.
    return *m_folder / ("bus-" + std::to_string(pid) + ".sock");
}

std::shared_ptr<SocketBus::Outgoing> SocketBus::outgoing(std::uint32_t pid, bool* reused) {
    if (!m_folder || pid == 0) {
        return nullptr;
    }
    // Held while connecting too, so two threads cannot each open a connection to the same program.
    // `reused` is written only when a connection was found, so the caller sets it to false
    // beforehand.
    std::lock_guard lock(m_outgoingMutex);
    auto found = m_outgoing.find(pid);
    if (found != m_outgoing.end()) {
        *reused = true;
        return found->second;
    }
    UniqueFd fd = connectSocket(socketPath(pid));
    if (!fd.valid()) {
        return nullptr;
    }
    if (!peerIsSameUser(fd.get())) {
        warningLog("bus: the program listening as process " + std::to_string(pid) + " is another user's; not used");
        return nullptr;
    }
    auto connection = std::make_shared<Outgoing>(std::move(fd));
    m_outgoing.emplace(pid, connection);
    return connection;
}

void SocketBus::forget(std::uint32_t pid, const std::shared_ptr<Outgoing>& connection) {
    {
        std::lock_guard lock(connection->writeMutex);
        connection->broken = true;
    }
    std::lock_guard lock(m_outgoingMutex);
    auto found = m_outgoing.find(pid);
    // Another thread may already have put a new connection in its place, which must stay. Threads
    // still using the old one keep it alive through their shared pointers.
    if (found != m_outgoing.end() && found->second == connection) {
        m_outgoing.erase(found);
    }
}

std::shared_ptr<SocketBus::Outgoing> SocketBus::written(std::uint32_t pid, const Frame& frame) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool reused = false;
        std::shared_ptr<Outgoing> connection = outgoing(pid, &reused);
        if (!connection) {
            return nullptr;
        }
        if (connection->write(frame)) {
            return connection;
        }
        // Part of the frame may have gone out, which leaves the stream out of step, so this
        // connection cannot carry another frame.
        forget(pid, connection);
        // The other program may have closed a connection that stayed idle too long; a new one is tried once.
        if (!reused) {
            return nullptr;
        }
    }
    return nullptr;
}

LResult SocketBus::exchange(WindowHandle window, Frame frame) {
    const std::uint32_t pid = windowProcess(window);
    frame.sequence = m_nextSequence++;
    const std::shared_ptr<Outgoing> connection = written(pid, frame);
    if (!connection) {
        // Callers cannot tell this from a reply whose result is 0.
        return 0;
    }
    // Replies are kept by sequence, so a reply read by another sender waiting on this connection waits
    // for this one in the map.
    std::lock_guard exchangeLock(connection->exchangeMutex);
    LResult result = 0;
    if (!waitForReply(*connection, frame.sequence, result)) {
        // A late answer would be taken for the next one; the connection starts afresh instead.
        forget(pid, connection);
        return 0;
    }
    return result;
}

// Waits for one sequence but stores every reply it reads. If send 7 handles a message that itself
// sends 8, the inner wait may read the reply to 7 as well; it stays in the map, where the outer
// loop finds it on its next turn. The caller must hold exchangeMutex.
bool SocketBus::waitForReply(Outgoing& connection, std::uint64_t sequence, LResult& result) {
    const bool onWindowThread = std::this_thread::get_id() == m_windowThread;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SEND_TIMEOUT_MS);
    for (;;) {
        // Looked up before the tests for a broken connection and the deadline, so a reply that has
        // already been read still counts.
        if (auto found = connection.replies.find(sequence); found != connection.replies.end()) {
            result = found->second;
            connection.replies.erase(found);
            return true;
        }
        const int timeout = millisecondsUntil(deadline);
        if (connection.broken || timeout == 0) {
            return false;
        }
        // The connection stays at index 0; the incoming ones follow it and are handed back below
        // as subspan(1).
        std::vector<pollfd> fds{{connection.fd.get(), POLLIN, 0}};
        if (onWindowThread) {
            m_incoming.addPollFds(fds);
        }
        const int ready = poll(fds.data(), fds.size(), timeout);
        // A signal only costs one turn of the loop, as the deadline stays where it was.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (onWindowThread) {
            m_incoming.readPolled(std::span(fds).subspan(1));
            m_incoming.deliverSent();
        }
        // A send nested in deliverSent may have emptied the socket since the poll. The read then
        // finds nothing and still succeeds, because receiveFrames does not block.
        if (fds[0].revents != 0) {
            if (!receiveFrames(connection.fd.get(), connection.reader)) {
                return false;
            }
            while (std::optional<Frame> reply = connection.reader.next()) {
                if (reply->type != FrameType::Reply) {
                    return false;
                }
                connection.replies[reply->sequence] = reply->lParam;
            }
        }
    }
}

} // namespace vexa::platform
