#pragma once

// A connection to a compositor's local socket, as its IPC backends use it: connected by path, asked with
// a deadline so that a compositor that hangs never stops Lookout, and checked for who serves it.

#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

class UnixStream {
public:
    // The socket at `path`, or none with `failure` saying why.
    static std::optional<UnixStream> connectTo(const std::string& path, std::string& failure);

    UnixStream(UnixStream&& other) noexcept;
    UnixStream& operator=(UnixStream&& other) noexcept;
    UnixStream(const UnixStream&) = delete;
    UnixStream& operator=(const UnixStream&) = delete;
    ~UnixStream();

    int descriptor() const { return m_fd; }

    // Whether the process at the other end runs as this process's user. Root may also be served by another
    // user's compositor, whose socket it can open anyway.
    bool servedBySameUser() const;

    bool writeAll(std::string_view bytes, int timeoutMs);
    // What has arrived, waiting up to `timeoutMs` for the first byte: empty when nothing came in time,
    // none once the other end has closed or failed.
    std::optional<std::string> readSome(int timeoutMs);

private:
    explicit UnixStream(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

} // namespace vexa::platform
