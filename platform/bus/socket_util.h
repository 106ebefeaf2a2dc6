#pragma once

// Small helpers over Unix domain stream sockets for the bus.

#include "platform/bus/frame.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace vexa::platform {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset();

private:
    int m_fd = -1;
};

// Connects to the socket at `path`; `refused` tells a dead listener (a stale socket file) apart from
// other failures.
UniqueFd connectSocket(const std::filesystem::path& path, bool* refused = nullptr);

// Listens on `path`. The socket is made under a temporary name and renamed into place, so a finder
// never takes a socket that is not yet listening for a stale one.
UniqueFd listenSocket(const std::filesystem::path& path);

// The uid of the process at the other end, as the kernel recorded it when the connection was made.
std::optional<uid_t> peerUid(int fd);
bool peerIsSameUser(int fd);

// Reads what has arrived on `fd`, without waiting, into `reader`; true also when nothing had. False when
// the peer has closed the connection or sent a malformed frame (`reader.status()` tells which).
bool receiveFrames(int fd, FrameReader& reader);

// Writes all of `bytes`; false on error or when the peer takes longer than `timeoutMs` to drain.
bool writeAll(int fd, std::span<const std::byte> bytes, int timeoutMs);

} // namespace vexa::platform
