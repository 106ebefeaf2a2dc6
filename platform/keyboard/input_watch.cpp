#include "platform/keyboard/input_watch.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>

#include <cstdint>

namespace vexa::platform {

namespace {

constexpr std::uint32_t NODE_CHANGES = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

} // namespace

InputWatch::InputWatch(std::filesystem::path directory)
    : m_directory(std::move(directory)), m_inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      m_settle(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    watchDirectory();
}

void InputWatch::watchDirectory() {
    if (!m_inotify.valid()) {
        return;
    }
    m_watching = inotify_add_watch(m_inotify.get(), m_directory.c_str(), NODE_CHANGES) >= 0;
    if (m_watching) {
        // Links by name come and go with their nodes; a keyboard chosen by such a link waits for it.
        inotify_add_watch(m_inotify.get(), (m_directory / "by-id").c_str(), NODE_CHANGES);
    } else {
        inotify_add_watch(m_inotify.get(), m_directory.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
    }
}

std::vector<int> InputWatch::descriptors() const {
    return {m_inotify.get(), m_settle.get()};
}

bool InputWatch::changed(int descriptor) {
    if (descriptor == m_inotify.get()) {
        alignas(inotify_event) char buffer[4096];
        while (read(m_inotify.get(), buffer, sizeof(buffer)) > 0) {
        }
        // The folder itself may have appeared, and its by-id folder with the first link.
        watchDirectory();
        const itimerspec settle{{0, 0}, {0, SETTLE_MS * 1000000L}};
        timerfd_settime(m_settle.get(), 0, &settle, nullptr);
        return false;
    }
    std::uint64_t expirations = 0;
    return descriptor == m_settle.get() && read(m_settle.get(), &expirations, sizeof(expirations)) > 0;
}

} // namespace vexa::platform
