#include "platform/bus/bus_server.h"

#include "platform/log/debug_log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace vexa::platform {

namespace {

// An answer that the peer does not take within this time is dropped with the connection.
constexpr int WRITE_TIMEOUT_MS = 1000;
// How long the listener rests when the process is out of descriptors.
constexpr auto ACCEPT_PAUSE = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;

std::optional<pid_t> peerPid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return credentials.pid;
}

// The write adds one to the event's counter, which makes the descriptor readable until somebody
// reads it. The result can be ignored: a counter too full to add to is readable already.
void signalEvent(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

bool isMessage(FrameType type) {
    return type == FrameType::Post || type == FrameType::Send || type == FrameType::CopyData;
}

} // namespace

bool BusConnection::write(const Frame& frame) {
    const std::vector<std::byte> bytes = encodeFrame(frame);
    // Held for the whole write, so that the bytes of two frames do not mix on the stream. Encoding
    // is done before, outside the lock.
    std::lock_guard lock(m_mutex);
    return m_fd.valid() && !bytes.empty() && writeAll(m_fd.get(), bytes, WRITE_TIMEOUT_MS);
}

void BusConnection::close() {
    std::lock_guard lock(m_mutex);
    m_fd.reset();
}

bool BusPeer::receive() {
    lastActive = Clock::now();
    if (receiveFrames(connection->fd(), reader)) {
        return true;
    }
    if (reader.status() == FrameReader::Status::Malformed) {
        warningLog("bus: malformed frame from process " + std::to_string(pid) + "; connection closed");
    }
    return false;
}

void BusPeer::logUnexpected() const {
    warningLog("bus: unexpected frame from process " + std::to_string(pid) + "; connection closed");
}

bool answerFind(BusConnection& connection, LocalBus& local, const Frame& query) {
    Frame found;
    found.type = FrameType::Found;
    // When no window matches, the target is 0 and the answer still goes out, so the asker can move
    // on without waiting for its timeout.
    found.target = local.findWindow(query.className, query.title);
    return connection.write(found);
}

BusHandover::BusHandover() : m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void BusHandover::push(Item item) {
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
    // Signalled under the same lock that guards the list, so the event is readable exactly while
    // items wait.
    signalEvent(m_event.get());
}

std::vector<BusHandover::Item> BusHandover::take() {
    std::lock_guard lock(m_mutex);
    std::uint64_t count = 0;
    // One read takes the whole count: after three pushes it yields 3 and resets the event. The
    // event is non-blocking, so a call with nothing pushed returns an empty list instead of
    // hanging.
    [[maybe_unused]] const ssize_t read = ::read(m_event.get(), &count, sizeof count);
    return std::exchange(m_items, {});
}

BusServer::BusServer(std::filesystem::path socketPath, UniqueFd listener, LocalBus& local, BusHandover& handover)
    : m_socketPath(std::move(socketPath)), m_listener(std::move(listener)),
      m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_changed(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_local(local),
      m_handover(handover) {}

std::unique_ptr<BusServer> BusServer::start(const std::filesystem::path& socketPath, LocalBus& local,
                                            BusHandover& handover) {
    UniqueFd listener = listenSocket(socketPath);
    if (!listener.valid()) {
        warningLog("bus: cannot listen on " + socketPath.string() + "; other programs cannot reach this one");
        return nullptr;
    }
    auto server = std::make_unique<BusServer>(socketPath, std::move(listener), local, handover);
    // The thread starts only once the object is complete and at its final address on the heap,
    // which the raw pointer relies on.
    server->m_thread = std::thread([raw = server.get()] { raw->serve(); });
    return server;
}

BusServer::~BusServer() {
    // The order matters: the stop event wakes the poll, the join waits for the thread to finish,
    // and only then may m_peers be touched from here.
    signalEvent(m_stop.get());
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (BusPeer& peer : m_peers) {
        peer.connection->close();
    }
    unlink(m_socketPath.c_str());
}

void BusServer::catchUp(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Taking the lock waits for a round of reading in progress, whose messages are handed over by then.
    std::unique_lock reading(m_readingMutex, deadline);
    if (!reading.owns_lock()) {
        return;
    }
    // Mostly nothing waits, and a key pays one poll. A connection accepted here is read in the next pass,
    // so the passes go on until nothing more is readable.
    bool read = false;
    for (std::vector<pollfd> fds = watched(); poll(fds.data(), fds.size(), 0) > 0; fds = watched()) {
        readPolled(fds);
        read = true;
        if (Clock::now() >= deadline) {
            break;
        }
    }
    if (read) {
        ++m_rounds;
        signalEvent(m_changed.get());
    }
}

void BusServer::serve() {
    constexpr std::size_t FIRST_WATCHED = 2;
    for (;;) {
        std::unique_lock reading(m_readingMutex);
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(m_acceptResumes - Clock::now()).count();
        std::vector<pollfd> fds = {{m_stop.get(), POLLIN, 0}, {m_changed.get(), POLLIN, 0}};
        const std::vector<pollfd> held = watched();
        fds.insert(fds.end(), held.begin(), held.end());
        const std::uint64_t rounds = m_rounds;
        reading.unlock();
        const int ready = poll(fds.data(), fds.size(), rest > 0 ? static_cast<int>(rest) : -1);
        reading.lock();
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            warningLog("bus: poll failed; no more messages from other programs");
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_changed.get(), &count, sizeof count);
        }
        // A catch-up read in the meantime: what this poll saw may be gone or closed; the next poll looks
        // at what is held now, and what is still unread is readable there again.
        if (m_rounds == rounds) {
            readPolled(std::span(fds).subspan(FIRST_WATCHED));
        }
    }
}

std::vector<pollfd> BusServer::watched() const {
    std::vector<pollfd> fds;
    fds.reserve(m_peers.size() + 1);
    for (const BusPeer& peer : m_peers) {
        fds.push_back({peer.connection->fd(), POLLIN, 0});
    }
    // poll passes over a negative descriptor.
    fds.push_back({Clock::now() < m_acceptResumes ? -1 : m_listener.get(), POLLIN, 0});
    return fds;
}

void BusServer::readPolled(std::span<const pollfd> polled) {
    // Peers first, from the last: accepting grows m_peers, and a peer handed over or dropped leaves it,
    // and the entries of `polled` follow m_peers as it was.
    for (std::size_t index = m_peers.size(); index-- > 0;) {
        if (polled[index].revents == 0) {
            continue;
        }
        const Outcome outcome = readFrom(m_peers[index]);
        if (outcome == Outcome::Drop) {
            m_peers[index].connection->close();
        }
        if (outcome != Outcome::Keep) {
            m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    if (polled.back().revents != 0) {
        accept();
    }
}

// Needs at least one peer; accept() calls it only when the limit is reached.
void BusServer::closeIdleLongest() {
    const auto idlest = std::min_element(
        m_peers.begin(), m_peers.end(), [](const BusPeer& a, const BusPeer& b) { return a.lastActive < b.lastActive; });
    idlest->connection->close();
    m_peers.erase(idlest);
}

void BusServer::accept() {
    UniqueFd fd(accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.valid()) {
        // Out of descriptors, the listener is left out of the poll for a while. Other failures
        // simply wait for the next round.
        if (errno == EMFILE || errno == ENFILE) {
            m_acceptResumes = Clock::now() + ACCEPT_PAUSE;
        }
        return;
    }
    if (!peerIsSameUser(fd.get())) {
        const std::optional<uid_t> uid = peerUid(fd.get());
        warningLog("bus: refused a connection from uid " + (uid ? std::to_string(*uid) : std::string("unknown")));
        return;
    }
    // With 64 peers waiting, the 65th takes the place of the one idle longest, so the count stays
    // at 64.
    if (m_peers.size() >= MAX_CONNECTIONS_PER_THREAD) {
        closeIdleLongest();
    }
    BusPeer peer;
    peer.pid = peerPid(fd.get()).value_or(0);
    peer.connection = std::make_shared<BusConnection>(std::move(fd));
    m_peers.push_back(std::move(peer));
}

BusServer::Outcome BusServer::readFrom(BusPeer& peer) {
    if (!peer.receive()) {
        return Outcome::Drop;
    }
    // With Find, Find, Post in the reader, both searches are answered in order and the peer then
    // leaves with the Post as its first message. After the push `peer` is empty and must not be
    // used.
    while (std::optional<Frame> frame = peer.reader.next()) {
        if (isMessage(frame->type)) {
            // The frames read after this one go along in the reader, so the window thread keeps their order.
            m_handover.push({std::move(peer), std::move(*frame)});
            return Outcome::HandedOver;
        }
        if (frame->type != FrameType::Find) {
            peer.logUnexpected();
            return Outcome::Drop;
        }
        if (!answerFind(*peer.connection, m_local, *frame)) {
            return Outcome::Drop;
        }
    }
    // No complete frame is left; the beginning of one stays in the reader until more bytes arrive.
    return Outcome::Keep;
}

} // namespace vexa::platform
