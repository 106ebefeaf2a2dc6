#include "platform/device/device_watcher.h"

#include "platform/device/device.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vexa::platform {

namespace {

// Whether a batch of inotify records names a device socket.
bool namesDeviceSocket(const char* buffer, ssize_t length) {
    // Records vary in length: a fixed header, then event.len bytes of name padded with NULs, hence
    // strnlen. With a 16-byte header and a len of 32, the next record starts at 48.
    ssize_t offset = 0;
    while (offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length) {
        inotify_event event{};
        std::memcpy(&event, buffer + offset, sizeof(event));
        const std::string_view name(buffer + offset + sizeof(inotify_event),
                                    strnlen(buffer + offset + sizeof(inotify_event), event.len));
        if (name.ends_with(".sock")) {
            return true;
        }
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
    return false;
}

} // namespace

DeviceWatcher::DeviceWatcher(std::function<void()> onChange)
    : m_onChange(std::move(onChange)), m_inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
      m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_rewatch(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    const std::optional<std::filesystem::path> folder = deviceDirectory();
    if (!folder || !m_inotify.valid() || !m_stop.valid() || !m_rewatch.valid() ||
        inotify_add_watch(m_inotify.get(), folder->c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
        m_inotify.reset();
        return;
    }
    m_thread = std::thread([this] { run(); });
}

DeviceWatcher::~DeviceWatcher() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_stop.get(), &one, sizeof(one));
        m_thread.join();
    }
}

void DeviceWatcher::watchOpenDevice(std::shared_ptr<Device> device) {
    {
        std::lock_guard lock(m_mutex);
        m_openDevice = std::move(device);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_rewatch.get(), &one, sizeof(one));
}

// Whether the device that hung up is still the one watched; it is watched no more either way.
bool DeviceWatcher::takeHangUp(const std::shared_ptr<Device>& polled) {
    std::lock_guard lock(m_mutex);
    if (m_openDevice != polled) {
        return false;
    }
    m_openDevice.reset();
    return true;
}

void DeviceWatcher::run() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        std::shared_ptr<Device> device;
        {
            std::lock_guard lock(m_mutex);
            device = m_openDevice;
        }
        // The device is held while it is polled, so its descriptor cannot be closed and reused meanwhile.
        const int hangUp = device ? device->hangUpDescriptor() : -1;
        pollfd entries[4] = {{m_inotify.get(), POLLIN, 0},
                             {m_stop.get(), POLLIN, 0},
                             {m_rewatch.get(), POLLIN, 0},
                             {hangUp, POLLRDHUP, 0}};
        if (poll(entries, hangUp >= 0 ? 4 : 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (entries[1].revents != 0) {
            return;
        }
        if (entries[2].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = read(m_rewatch.get(), &count, sizeof(count));
        }
        if (hangUp >= 0 && entries[3].revents != 0 && takeHangUp(device)) {
            m_onChange();
        }
        if (entries[0].revents != 0) {
            const ssize_t length = read(m_inotify.get(), buffer, sizeof(buffer));
            if (length > 0 && namesDeviceSocket(buffer, length)) {
                m_onChange();
            }
        }
    }
}

} // namespace vexa::platform
