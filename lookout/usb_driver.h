#pragma once

// The driver link: the one program-wide connection of Lookout to the keyboard's driver. The driver
// signals each key event by releasing the semaphore handed to it on open; the service thread waits on it,
// takes one event word per signal (from the semaphore page's ring of words, or else by a read request)
// and posts it to Lookout's main window as UM_DEVICE_EVENT, where
// ProcessMouseEvent takes it. The link is also a hidden window, titled "ZevededavUdazaZureza", to which
// the device-change watch posts WM_DEVICECHANGE, so that a device change is acted on by the window
// thread in its turn among the other messages. The watch reports an open device whose driver went away
// as a device change too.
//
// When the device is closed, or its driver goes away, the keys the driver reported down can no longer be
// released by it: the service thread then posts their releases, and the driver's stop word when a key was
// pressed since, after the words it read before, so no macro plays on for a key nobody can let go.
//
// The service thread and the window thread ask for real-time scheduling (platform/realtime), so that a key
// waits behind no normal work of a busy machine.

#include "lookout/key_backlog.h"
#include "lookout/services.h"
#include "platform/bus/bus.h"
#include "platform/device/control_codes.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vexa {

namespace platform {
class Device;
class DeviceProvider;
class DeviceWatcher;
class RealtimeThread;
class Semaphore;
} // namespace platform

inline constexpr char LINK_WINDOW_TITLE[] = "ZevededavUdazaZureza";
inline constexpr char LINK_WINDOW_CLASS[] = "CUSBDriver";

inline constexpr std::uint64_t KEYBOARD_NAME_LIFETIME_MS = 1000;

// Session events of WM_WTSSESSION_CHANGE.
inline constexpr std::uint32_t WTS_CONSOLE_CONNECT = 1;
inline constexpr std::uint32_t WTS_CONSOLE_DISCONNECT = 2;
inline constexpr std::uint32_t WTS_SESSION_LOCK = 7;
inline constexpr std::uint32_t WTS_SESSION_UNLOCK = 8;

using KeyMask = std::array<std::uint8_t, KEY_MASK_SIZE>;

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

class CUSBDriver : public DeviceLink, private platform::MessageTarget {
public:
    CUSBDriver(platform::Bus& bus, platform::DeviceProvider& devices);
    ~CUSBDriver() override;
    CUSBDriver(const CUSBDriver&) = delete;
    CUSBDriver& operator=(const CUSBDriver&) = delete;

    // Sets the receiver of the event words (0: none), creates the semaphore (count 0, maximum 100) and the
    // hidden window, and starts the service thread and the device-change watch. False when the system
    // refuses the semaphore or the window, or on a second call.
    bool Create(platform::WindowHandle receiver) override;

    // Opens the device at `path` and hands it the semaphore. An open device is closed first, so that a
    // reopen never leaves the old device behind.
    bool Open(const std::string& path) override;

    // Sends the zero block and the release request to an open device, then closes it.
    bool Close() override;

    // Sends the 255-byte key mask.
    bool SetKeyInformation(const KeyMask& mask);

    // The key download run when a device change opens the device: a driver that comes back (restarted,
    // or started after Lookout) knows no mask, and without one every key would type by itself.
    void DownloadKeysOnReopen(KeyDownload& keys) { m_keys = &keys; }
    // Called after each device change has been acted on, when the device may have come or gone.
    void setDeviceChangeObserver(std::function<void()> observer) { m_deviceChangeObserver = std::move(observer); }

    // The hot key the driver reports itself from a real keyboard it holds (IOCTL_SET_HOT_KEY), whatever the
    // desktop; its presses reach the receiver as WM_HOTKEY `id`, in order with the key events. Kept for
    // every later open; virtual key 0 clears it. True when the open device's driver took it (a driver that
    // does not know the request refuses it).
    bool SetHotKey(int id, unsigned modifiers, unsigned virtualKey);

    bool IsOpen() const;
    // What the open device's driver serves, or empty while closed or when the driver does not say. Asked on
    // first use after each open, and again once the last answer is KEYBOARD_NAME_LIFETIME_MS old at `now`
    // (milliseconds of a monotonic clock): the driver stays open while a real keyboard is unplugged and
    // replugged, and serves the simulated keyboard between, without telling its opener.
    const std::string& KeyboardName(std::uint64_t now);
    int OsVersionClass() const;

    // The platform reported a device change; on the main window's thread.
    void OnDeviceChange();

    // A session event of WM_WTSSESSION_CHANGE; on the main window's thread.
    void OnSessionChange(platform::WParam event) override;

    // At most KEY_BACKLOG_LIMIT presses read from the driver wait for the main window.
    void KeyEventTaken(std::uint32_t word) override;

    // Closes the device and ends the service thread within one wake-up, and the device-change watch.
    void StopServiceThread() override;
    void DestroyLinkWindow() override;

private:
    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam lParam) override;
    void ServiceThread();
    bool takeClose();
    void takeWord(std::uint32_t word);
    void noteKey(std::uint32_t word);
    void postLetGo();
    std::shared_ptr<platform::Device> device() const;
    bool sendBlock(platform::Device& device);
    bool sendHotKey(platform::Device& device);
    void resendHotKey(platform::Device& device);
    void postHotKey();

    platform::Bus& m_bus;
    platform::DeviceProvider& m_devices;
    std::string m_path;
    std::function<void()> m_deviceChangeObserver;
    std::weak_ptr<platform::Device> m_namedDevice; // the device m_keyboardName was asked of
    std::string m_keyboardName;
    std::uint64_t m_namedAt = 0; // when m_keyboardName was asked
    std::array<std::uint8_t, SET_BLOCK_SIZE> m_block{};
    struct ReportedHotKey {
        int id = 0;
        unsigned modifiers = 0;
        unsigned virtualKey = 0;
    };
    mutable std::mutex m_hotKeyMutex; // the service thread posts the hot key the main thread sets
    ReportedHotKey m_hotKey;
    mutable std::mutex m_deviceMutex; // the service thread reads the device while the main thread swaps it
    std::shared_ptr<platform::Device> m_device;
    std::shared_ptr<platform::Semaphore> m_semaphore;
    platform::WindowHandle m_receiver = 0;
    std::atomic<platform::WindowHandle> m_linkWindow{0}; // read by the device-change watch's thread
    std::atomic<std::uint32_t> m_stop{0};
    // A close asks the service thread to let go of the keys down, and counts the wake-up it gave the
    // semaphore, so that the thread takes no word's count for it (the driver counts on one read per count).
    std::mutex m_closeMutex;
    bool m_letGo = false;
    int m_closeWakes = 0;
    KeyDownload* m_keys = nullptr;
    // The service thread's own: keys reported down, and whether a key was pressed since the last close.
    std::bitset<KEY_MASK_SIZE> m_keysDown;
    bool m_keyPressed = false;
    KeyBacklog m_backlog;
    std::unique_ptr<platform::RealtimeThread> m_windowPriority;
    std::thread m_thread;
    std::unique_ptr<platform::DeviceWatcher> m_watcher;
};

} // namespace vexa
