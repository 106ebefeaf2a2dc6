#pragma once

// Reports device changes: a driver's device socket appearing in or leaving the device folder, as the
// platform broadcasts a device change when a device arrives or is removed, and the driver of the device
// its opener holds going away (a driver that was killed leaves its socket behind).

#include "platform/device/owned_fd.h"

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vexa::platform {

class Device;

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

    // Reports one change when this open device goes away; nullptr, or another device, ends the watch of
    // the one before, so its close by its opener is no change.
    void watchOpenDevice(std::shared_ptr<Device> device);

private:
    void run();
    bool takeHangUp(const std::shared_ptr<Device>& polled);

    std::function<void()> m_onChange;
    OwnedFd m_inotify;
    OwnedFd m_stop;
    OwnedFd m_rewatch; // wakes the thread to take up a new open device
    std::mutex m_mutex;
    std::shared_ptr<Device> m_openDevice;
    std::thread m_thread;
};

} // namespace vexa::platform
