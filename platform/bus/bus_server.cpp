#include "platform/bus/bus_server.h"

#include "platform/log/debug_log.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

// An answer that the peer does not take within this time is dropped with the connection.
constexpr int WRITE_TIMEOUT_MS = 1000;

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

BusInbox::BusInbox() : m_event(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void BusInbox::push(Item item) {
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
    signalEvent(m_event.get());
}

std::optional<BusInbox::Item> BusInbox::pop() {
    std::lock_guard lock(m_mutex);
    if (m_items.empty()) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_event.get(), &count, sizeof count);
        return std::nullopt;
    }
    Item item = std::move(m_items.front());
    m_items.pop_front();
    return item;
}

BusServer::BusServer(std::filesystem::path socketPath, UniqueFd listener, LocalBus& local, BusInbox& inbox)
    : m_socketPath(std::move(socketPath)), m_listener(std::move(listener)),
      m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_local(local), m_inbox(inbox) {}

std::unique_ptr<BusServer> BusServer::start(const std::filesystem::path& socketPath, LocalBus& local,
                                            BusInbox& inbox, std::function<void()> drain) {
    UniqueFd listener = listenSocket(socketPath);
    if (!listener.valid()) {
        warningLog("bus: cannot listen on " + socketPath.string() + "; other programs cannot reach this one");
        return nullptr;
    }
    auto server = std::make_unique<BusServer>(socketPath, std::move(listener), local, inbox);
    server->m_drain = std::move(drain);
    server->m_thread = std::thread([raw = server.get()] { raw->serve(); });
    return server;
}

BusServer::~BusServer() {
    signalEvent(m_stop.get());
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (Peer& peer : m_peers) {
        peer.connection->close();
    }
    unlink(m_socketPath.c_str());
}

void BusServer::serve() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{m_stop.get(), POLLIN, 0}, {m_listener.get(), POLLIN, 0}});
        for (const Peer& peer : m_peers) {
            fds.push_back({peer.connection->fd(), POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            warningLog("bus: poll failed; no more messages from other programs");
            return;
        }
        if (fds[0].revents != 0) {
            return;
        }
        // Peers first: accepting may grow m_peers, which the indices below follow.
        for (std::size_t index = m_peers.size(); index-- > 0;) {
            if (fds[index + 2].revents != 0 && !readFrom(m_peers[index])) {
                m_peers[index].connection->close();
                m_peers.erase(m_peers.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
        if (fds[1].revents != 0) {
            accept();
        }
    }
}

void BusServer::accept() {
    UniqueFd fd(accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd.valid()) {
        return;
    }
    if (!peerIsSameUser(fd.get())) {
        const std::optional<uid_t> uid = peerUid(fd.get());
        warningLog("bus: refused a connection from uid " + (uid ? std::to_string(*uid) : std::string("unknown")));
        return;
    }
    Peer peer;
    peer.pid = peerPid(fd.get()).value_or(0);
    peer.connection = std::make_shared<BusConnection>(std::move(fd));
    m_peers.push_back(std::move(peer));
}

bool BusServer::readFrom(Peer& peer) {
    std::array<std::byte, 16 * 1024> buffer{};
    const ssize_t received = recv(peer.connection->fd(), buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    if (received == 0) {
        return false;
    }
    if (peer.reader.feed(std::span(buffer).first(static_cast<std::size_t>(received))) !=
        FrameReader::Status::Ok) {
        warningLog("bus: malformed frame from process " + std::to_string(peer.pid) + "; connection closed");
        return false;
    }
    while (std::optional<Frame> frame = peer.reader.next()) {
        if (!handle(peer, std::move(*frame))) {
            warningLog("bus: unexpected frame from process " + std::to_string(peer.pid) + "; connection closed");
            return false;
        }
    }
    return true;
}

bool BusServer::handle(Peer& peer, Frame frame) {
    switch (frame.type) {
    case FrameType::Find: {
        Frame found;
        found.type = FrameType::Found;
        found.target = m_local.findWindow(frame.className, frame.title);
        return peer.connection->write(found);
    }
    case FrameType::Post:
        m_local.postMessage(frame.target, frame.message, frame.wParam, frame.lParam);
        return true;
    case FrameType::Send:
    case FrameType::CopyData:
        if (!m_local.isWindow(frame.target)) {
            Frame reply;
            reply.type = FrameType::Reply;
            reply.sequence = frame.sequence;
            return peer.connection->write(reply);
        }
        m_inbox.push({peer.connection, std::move(frame)});
        m_drain();
        return true;
    case FrameType::Found:
    case FrameType::Reply:
        break;
    }
    return false;
}

} // namespace vexa::platform
