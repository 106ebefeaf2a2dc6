#pragma once

// Reports device changes: a driver's device socket appearing in or leaving the device folder, as the
// platform broadcasts a device change when a device arrives or is removed.

#include "platform/device/owned_fd.h"

#include <functional>
#include <thread>

namespace vexa::platform {

class DeviceWatcher {
public:
    // `onChange` runs on the watcher's own thread, once per batch of changes seen together; a window
    // that acts on it hands it over to its own thread (posts itself a message).
    explicit DeviceWatcher(std::function<void()> onChange);
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // False when the device folder could not be watched; then no change is ever reported.
    bool watching() const { return m_inotify.valid(); }

private:
    void run();

    std::function<void()> m_onChange;
    OwnedFd m_inotify;
    OwnedFd m_stop;
    std::thread m_thread;
};

} // namespace vexa::platform
