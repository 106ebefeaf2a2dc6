/*
 * Listens on a Unix socket and serves its connections on one background thread, closing each when
 * the callback returns. The two static helpers do the reading and writing for such callbacks.
 */
#include "tests/wlroots/fake_socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vexa::test {

FakeSocketServer::FakeSocketServer(std::string path, Serve serve) : m_path(std::move(path)), m_serve(std::move(serve)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 8) != 0) {
        ::close(m_listener);
        // The -1 makes listening() false and tells the destructor there is nothing to close or
        // unlink; no thread is started either.
        m_listener = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

FakeSocketServer::~FakeSocketServer() {
    // The thread notices the flag within one 50 ms poll, or once a running callback returns.
    // Joining before the close keeps run() from polling a closed descriptor.
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(m_path.c_str());
    }
}

void FakeSocketServer::run() {
    while (!m_stopping) {
        pollfd entry{m_listener, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            m_serve(connection);
            ::close(connection);
        }
    }
}

std::string FakeSocketServer::readFor(int connection, int timeoutMs) {
    std::string bytes;
    pollfd entry{connection, POLLIN, 0};
    while (::poll(&entry, 1, timeoutMs) > 0) {
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        // Only the first wait uses the caller's timeout; after that, reading stops as soon as
        // nothing more is pending.
        timeoutMs = 0;
    }
    return bytes;
}

void FakeSocketServer::writeAll(int connection, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test process.
        const ssize_t written = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(written);
    }
}

} // namespace vexa::test
