#include "platform/keyboard/input_watch.h"

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vexa::platform {

namespace {

constexpr std::uint32_t NODE_CHANGES = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;
constexpr std::uint32_t COMING = IN_CREATE | IN_MOVED_TO;

} // namespace

InputWatch::InputWatch(std::filesystem::path directory, std::filesystem::path node)
    : m_directory(std::move(directory)), m_node(std::move(node)), m_inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      m_settle(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    watchFolders();
}

void InputWatch::watch(const std::filesystem::path& folder, std::uint32_t events, std::string entry) {
    // Two watches of one folder share its descriptor; IN_MASK_ADD keeps the events of both.
    const int descriptor = inotify_add_watch(m_inotify.get(), folder.c_str(), events | IN_MASK_ADD);
    if (descriptor >= 0) {
        m_watches.push_back({descriptor, std::move(entry)});
    }
}

void InputWatch::watchFolders() {
    if (!m_inotify.valid()) {
        return;
    }
    m_watches.clear();
    watch(m_directory, NODE_CHANGES, {});
    if (!m_watches.empty()) {
        // Links by name come and go with their nodes; a keyboard chosen by such a link waits for it.
        watch(m_directory / "by-id", NODE_CHANGES, {});
    } else {
        watch(m_directory.parent_path(), COMING, m_directory.filename());
    }
    if (!m_node.empty()) {
        // Access to the node given last (a chmod, or an access list as a udev rule sets) completes what
        // taking the keyboard needs; so does the node's coming, when its module is loaded.
        watch(m_node.parent_path(), COMING | IN_ATTRIB, m_node.filename());
    }
}

// Whether a batch of records names an entry that a watch is about.
bool InputWatch::concernsUs(const char* buffer, ssize_t length) const {
    ssize_t offset = 0;
    while (offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length) {
        inotify_event event{};
        std::memcpy(&event, buffer + offset, sizeof(event));
        const char* nameStart = buffer + offset + sizeof(inotify_event);
        const std::string_view name(nameStart, strnlen(nameStart, event.len));
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            return true; // changes were lost: any of them may have been ours
        }
        for (const Watch& watched : m_watches) {
            if (watched.descriptor == event.wd && (watched.entry.empty() || watched.entry == name)) {
                return true;
            }
        }
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
    return false;
}

std::vector<int> InputWatch::descriptors() const {
    return {m_inotify.get(), m_settle.get()};
}

bool InputWatch::changed(int descriptor) {
    if (descriptor == m_inotify.get()) {
        alignas(inotify_event) char buffer[4096];
        bool concerned = false;
        ssize_t length = 0;
        while ((length = read(m_inotify.get(), buffer, sizeof(buffer))) > 0) {
            concerned = concernsUs(buffer, length) || concerned;
        }
        if (concerned) {
            // The folder itself may have appeared, and its by-id folder with the first link.
            watchFolders();
            const itimerspec settle{{0, 0}, {0, SETTLE_MS * 1000000L}};
            timerfd_settime(m_settle.get(), 0, &settle, nullptr);
        }
        return false;
    }
    std::uint64_t expirations = 0;
    return descriptor == m_settle.get() && read(m_settle.get(), &expirations, sizeof(expirations)) > 0;
}

} // namespace vexa::platform
