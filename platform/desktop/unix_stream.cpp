#include "platform/desktop/unix_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa::platform {

namespace {

bool waitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

std::optional<UnixStream> UnixStream::connectTo(const std::string& path, std::string& failure) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        failure = path.empty() ? "no socket named" : "the socket's path is too long";
        return std::nullopt;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        failure = std::strerror(errno);
        return std::nullopt;
    }
    UnixStream stream(fd);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        failure = "cannot connect to " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return stream;
}

UnixStream::UnixStream(UnixStream&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

UnixStream& UnixStream::operator=(UnixStream&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

UnixStream::~UnixStream() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool UnixStream::servedBySameUser() const {
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return false;
    }
    return peer.uid == ::geteuid() || ::geteuid() == 0;
}

bool UnixStream::writeAll(std::string_view bytes, int timeoutMs) {
    while (!bytes.empty()) {
        const ssize_t written = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            if (!waitFor(m_fd, POLLOUT, timeoutMs)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

std::optional<std::string> UnixStream::readSome(int timeoutMs) {
    if (!waitFor(m_fd, POLLIN, timeoutMs)) {
        return std::string();
    }
    char buffer[65536];
    ssize_t got = 0;
    do {
        got = ::recv(m_fd, buffer, sizeof(buffer), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN) {
        return std::string();
    }
    if (got <= 0) {
        return std::nullopt;
    }
    return std::string(buffer, static_cast<std::size_t>(got));
}

} // namespace vexa::platform
