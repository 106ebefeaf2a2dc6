#pragma once

// The driver link: the one program-wide connection of Lookout to the keyboard's driver. The driver
// signals each key event by releasing the semaphore handed to it on open; the service thread waits on it,
// reads one event word per signal and posts it to Lookout's main window.

#include "platform/device/control_codes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace vexa {

namespace platform {
class Device;
class DeviceProvider;
class DeviceWatcher;
class Semaphore;
} // namespace platform

inline constexpr std::uint32_t UM_DEVICE_EVENT = 0x7EB;
inline constexpr std::uint32_t WM_DEVICECHANGE = 0x0219;

// Session events of WM_WTSSESSION_CHANGE.
inline constexpr std::uint32_t WTS_CONSOLE_CONNECT = 1;
inline constexpr std::uint32_t WTS_CONSOLE_DISCONNECT = 2;
inline constexpr std::uint32_t WTS_SESSION_LOCK = 7;
inline constexpr std::uint32_t WTS_SESSION_UNLOCK = 8;

using KeyMask = std::array<std::uint8_t, KEY_MASK_SIZE>;

// What the driver link hands to Lookout's main window. Both are called on threads of the link, never the
// main window's: the window posts itself a message (UM_DEVICE_EVENT with the word; WM_DEVICECHANGE) and
// acts on it on its own thread, calling CUSBDriver::OnDeviceChange for the second.
class DeviceEventReceiver {
public:
    virtual ~DeviceEventReceiver() = default;
    virtual void postDeviceEvent(std::uint32_t word) = 0;
    virtual void postDeviceChange() = 0;
};

// The platform version as its identifier and major and minor numbers.
struct PlatformVersion {
    std::uint32_t platformId;
    std::uint32_t major;
    std::uint32_t minor;
};
inline constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

// The version class 0..7 of a platform version.
int classifyOsVersion(const PlatformVersion& version);

// The version this platform reports: the NT family, 6.1 (see docs/design.md).
inline constexpr PlatformVersion THIS_PLATFORM_VERSION{VER_PLATFORM_WIN32_NT, 6, 1};

class CUSBDriver {
public:
    explicit CUSBDriver(platform::DeviceProvider& devices);
    ~CUSBDriver();
    CUSBDriver(const CUSBDriver&) = delete;
    CUSBDriver& operator=(const CUSBDriver&) = delete;

    // Sets the receiver, creates the semaphore (count 0, maximum 100), starts the service thread and the
    // device-change watch. False when the system refuses the semaphore, or on a second call.
    bool Create(DeviceEventReceiver* receiver);

    // Opens the device at `path` and hands it the semaphore. An open device is closed first, so that a
    // reopen never leaves the old device behind.
    bool Open(const std::string& path);

    // Sends the zero block and the release request to an open device, then closes it.
    bool Close();

    // Sends the 255-byte key mask.
    bool SetKeyInformation(const KeyMask& mask);

    bool IsOpen() const;
    int OsVersionClass() const;

    // The platform reported a device change; on the main window's thread.
    void OnDeviceChange();

    // A session event of WM_WTSSESSION_CHANGE; on the main window's thread.
    void OnSessionChange(std::uint32_t event);

    // Closes the device and ends the service thread within one wake-up.
    void Shutdown();

private:
    void ServiceThread();
    std::shared_ptr<platform::Device> device() const;
    bool sendBlock(platform::Device& device);

    platform::DeviceProvider& m_devices;
    std::string m_path;
    std::array<std::uint8_t, SET_BLOCK_SIZE> m_block{};
    mutable std::mutex m_deviceMutex; // the service thread reads the device while the main thread swaps it
    std::shared_ptr<platform::Device> m_device;
    std::shared_ptr<platform::Semaphore> m_semaphore;
    DeviceEventReceiver* m_receiver = nullptr;
    std::atomic<std::uint32_t> m_stop{0};
    std::thread m_thread;
    std::unique_ptr<platform::DeviceWatcher> m_watcher;
};

} // namespace vexa
