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
    found.target = local.findWindow(query.className, query.title);
    return connection.write(found);
}

BusHandover::BusHandover() : m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void BusHandover::push(Item item) {
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
    signalEvent(m_event.get());
}

std::vector<BusHandover::Item> BusHandover::take() {
    std::lock_guard lock(m_mutex);
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_event.get(), &count, sizeof count);
    return std::exchange(m_items, {});
}

BusServer::BusServer(std::filesystem::path socketPath, UniqueFd listener, LocalBus& local, BusHandover& handover)
    : m_socketPath(std::move(socketPath)), m_listener(std::move(listener)),
      m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_catchUpEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_watched{{m_listener.get(), POLLIN, 0}}, m_local(local),
      m_handover(handover) {}

std::unique_ptr<BusServer> BusServer::start(const std::filesystem::path& socketPath, LocalBus& local,
                                            BusHandover& handover) {
    UniqueFd listener = listenSocket(socketPath);
    if (!listener.valid()) {
        warningLog("bus: cannot listen on " + socketPath.string() + "; other programs cannot reach this one");
        return nullptr;
    }
    auto server = std::make_unique<BusServer>(socketPath, std::move(listener), local, handover);
    server->m_thread = std::thread([raw = server.get()] { raw->serve(); });
    return server;
}

BusServer::~BusServer() {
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
    // Mostly nothing waits on the I/O thread, and a key need not pay for waking it. Taking the lock waits
    // for a round of reading in progress, whose messages are handed over by then; what is still unread
    // in the descriptors it watches needs that thread.
    std::unique_lock reading(m_readingMutex, timeout);
    if (!reading.owns_lock() || poll(m_watched.data(), m_watched.size(), 0) == 0) {
        return;
    }
    reading.unlock();
    std::unique_lock lock(m_catchUpMutex);
    const std::uint64_t asked = ++m_catchUpsAsked;
    signalEvent(m_catchUpEvent.get());
    m_catchUpDone.wait_for(lock, timeout, [&] { return m_catchUpsDone >= asked; });
}

void BusServer::caughtUp(std::uint64_t done) {
    {
        const std::lock_guard lock(m_catchUpMutex);
        m_catchUpsDone = done;
    }
    m_catchUpDone.notify_all();
}

void BusServer::serve() {
    constexpr std::size_t FIRST_PEER = 3;
    std::vector<pollfd> fds;
    // The catch-up being served: it is done once a poll finds nothing more to read.
    std::uint64_t catchingUp = 0;
    for (;;) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(m_acceptResumes - Clock::now()).count();
        // poll passes over a negative descriptor.
        fds.assign({{m_stop.get(), POLLIN, 0},
                    {rest > 0 ? -1 : m_listener.get(), POLLIN, 0},
                    {m_catchUpEvent.get(), POLLIN, 0}});
        for (const BusPeer& peer : m_peers) {
            fds.push_back({peer.connection->fd(), POLLIN, 0});
        }
        std::unique_lock reading(m_readingMutex);
        watchForCatchUp(rest > 0);
        reading.unlock();
        const int timeout = catchingUp != 0 ? 0 : rest > 0 ? static_cast<int>(rest) : -1;
        const int ready = poll(fds.data(), fds.size(), timeout);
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
        if (fds[2].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_catchUpEvent.get(), &count, sizeof count);
            const std::lock_guard lock(m_catchUpMutex);
            catchingUp = m_catchUpsAsked;
        } else if (ready == 0 && catchingUp != 0) {
            caughtUp(std::exchange(catchingUp, 0));
            continue;
        }
        // Peers first: accepting may grow m_peers, which the indices below follow.
        for (std::size_t index = m_peers.size(); index-- > 0;) {
            if (fds[index + FIRST_PEER].revents == 0) {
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
        if (fds[1].revents != 0) {
            accept();
        }
        // Before the lock goes, so that a catch-up never sees the connections of an earlier round.
        watchForCatchUp(rest > 0);
    }
}

void BusServer::watchForCatchUp(bool acceptPaused) {
    m_watched.clear();
    for (const BusPeer& peer : m_peers) {
        m_watched.push_back({peer.connection->fd(), POLLIN, 0});
    }
    m_watched.push_back({acceptPaused ? -1 : m_listener.get(), POLLIN, 0});
}

void BusServer::closeIdleLongest() {
    const auto idlest = std::min_element(
        m_peers.begin(), m_peers.end(), [](const BusPeer& a, const BusPeer& b) { return a.lastActive < b.lastActive; });
    idlest->connection->close();
    m_peers.erase(idlest);
}

void BusServer::accept() {
    UniqueFd fd(accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.valid()) {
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
    return Outcome::Keep;
}

} // namespace vexa::platform
