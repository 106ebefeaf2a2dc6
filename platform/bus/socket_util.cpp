/*
 * Opens, connects and listens on Unix stream sockets, and moves bytes over them without blocking
 * beyond a given timeout. Descriptors travel in UniqueFd, which closes them on every early return,
 * so an invalid one is how connecting and listening report failure. Reading passes the bytes to a
 * FrameReader, while writing takes frames that are already encoded.
 */
#include "platform/bus/socket_util.h"

#include "platform/runtime/this_user.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace vexa::platform {

namespace {

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path must leave room for its terminating zero, which the copy below includes; a longer
    // one is refused rather than cut to a different name.
    if (text.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

} // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test, moving an object onto itself would close its own descriptor.
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    reset();
}

// The caller now owns the descriptor and has to close it.
int UniqueFd::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::reset() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

UniqueFd connectSocket(const std::filesystem::path& path, bool* refused) {
    if (refused != nullptr) {
        *refused = false;
    }
    const std::optional<sockaddr_un> address = addressOf(path);
    if (!address) {
        return {};
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return {};
    }
    if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        // errno is read before `fd` is destroyed on return, since closing could change it.
        if (refused != nullptr) {
            *refused = errno == ECONNREFUSED;
        }
        return {};
    }
    return fd;
}

UniqueFd listenSocket(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    const std::optional<sockaddr_un> address = addressOf(temporary);
    if (!address) {
        return {};
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        return {};
    }
    // A file left at the temporary name would make bind fail. The later rename also replaces a
    // stale socket at `path`.
    unlink(temporary.c_str());
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        listen(fd.get(), SOMAXCONN) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return {};
    }
    return fd;
}

std::optional<uid_t> peerUid(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials.uid;
}

bool peerIsSameUser(int fd) {
    const std::optional<uid_t> uid = peerUid(fd);
    return uid && isThisUser(*uid);
}

// The timeout bounds each wait for room and not the whole write, since every poll starts it
// afresh. After false, part of the bytes may already have been sent.
bool writeAll(int fd, std::span<const std::byte> bytes, int timeoutMs) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that could end the
        // program.
        const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd waiting{fd, POLLOUT, 0};
            if (poll(&waiting, 1, timeoutMs) <= 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

bool receiveFrames(int fd, FrameReader& reader) {
    std::array<std::byte, 16 * 1024> buffer; // only the bytes received are read
    // One call takes at most 16 KiB; what is left keeps the socket readable for the next poll.
    const ssize_t received = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (received < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    // Zero bytes received means that the peer has closed its end.
    return received > 0 &&
           reader.feed(std::span(buffer).first(static_cast<std::size_t>(received))) == FrameReader::Status::Ok;
}

} // namespace vexa::platform
