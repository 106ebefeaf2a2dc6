#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace vexa::test {

// A local socket that plays a compositor's IPC: each connection is handed to `serve` on the server's own
// thread, one after the other, until the server goes.
class FakeSocketServer {
public:
    using Serve = std::function<void(int connection)>;

    FakeSocketServer(std::string path, Serve serve);
    ~FakeSocketServer();
    FakeSocketServer(const FakeSocketServer&) = delete;
    FakeSocketServer& operator=(const FakeSocketServer&) = delete;

    bool listening() const { return m_listener >= 0; }

    // What a connection reads within `timeoutMs` of waiting for its first bytes (less once its peer closed).
    static std::string readFor(int connection, int timeoutMs);
    static void writeAll(int connection, const std::string& bytes);

private:
    void run();

    std::string m_path;
    Serve m_serve;
    int m_listener = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

} // namespace vexa::test
