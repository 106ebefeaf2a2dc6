#include "driver/key_capture_server.h"

#include "driver/driver_sockets.h"
#include "platform/device/key_capture.h"

#include <sys/socket.h>

#include <cerrno>
#include <vector>

namespace vexa::driver {

namespace {

// The key dialogs capture one at a time; a few more are let in for a dialog that reconnects before its
// old connection is seen gone.
constexpr std::size_t MAX_WATCHERS = 8;

bool sendWord(int fd, std::uint32_t word) {
    return ::send(fd, &word, sizeof(word), MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(word));
}

} // namespace

KeyCaptureServer::~KeyCaptureServer() {
    if (m_listener.valid()) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

bool KeyCaptureServer::offer(RealKeyboard& keyboard, DriverServer& server, std::string& error) {
    const std::optional<std::filesystem::path> path = platform::capture::socketPath();
    if (!path) {
        error = "the device folder cannot be had for the key capture";
        return false;
    }
    m_path = *path;
    m_listener = listenAt(m_path, SOCK_SEQPACKET, error);
    if (!m_listener.valid()) {
        return false;
    }
    keyboard.watchKeys(*this);
    server.serveAlso(*this);
    return true;
}

std::vector<int> KeyCaptureServer::descriptors() const {
    std::vector<int> descriptors;
    if (m_listener.valid()) {
        descriptors.push_back(m_listener.get());
    }
    for (const auto& [fd, watcher] : m_watchers) {
        descriptors.push_back(fd);
    }
    return descriptors;
}

void KeyCaptureServer::serve(int descriptor) {
    if (m_listener.valid() && descriptor == m_listener.get()) {
        accept();
    } else if (m_watchers.contains(descriptor)) {
        serveWatcher(descriptor);
    }
}

void KeyCaptureServer::end() {
    m_watchers.clear();
}

void KeyCaptureServer::accept() {
    platform::OwnedFd watcher(accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!watcher.valid() || !peerIsSameUser(watcher.get()) || !m_grabbed || m_watchers.size() >= MAX_WATCHERS ||
        !sendWord(watcher.get(), platform::capture::GREETING)) {
        return;
    }
    const int fd = watcher.get();
    m_watchers[fd] = std::move(watcher);
}

// Watchers have nothing to say: whatever comes is dropped, and the end of the connection ends the watch.
void KeyCaptureServer::serveWatcher(int fd) {
    std::uint32_t ignored = 0;
    const ssize_t received = recv(fd, &ignored, sizeof(ignored), MSG_DONTWAIT);
    if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR)) {
        m_watchers.erase(fd);
    }
}

void KeyCaptureServer::keysRead(std::span<const input_event> events) {
    for (const input_event& event : events) {
        if (event.type == EV_KEY && event.code <= platform::capture::KEY_CODE_MASK && event.value >= 0 &&
            event.value <= 2) {
            send(platform::capture::keyWord(event.code, event.value == 0));
        }
    }
}

void KeyCaptureServer::send(std::uint32_t word) {
    std::erase_if(m_watchers, [word](const auto& watcher) { return !sendWord(watcher.first, word); });
}

void KeyCaptureServer::keyboardLetGo() {
    m_grabbed = false;
    m_watchers.clear();
}

} // namespace vexa::driver
