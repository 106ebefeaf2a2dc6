#include "lookout/usb_driver.h"

#include "lookout/function_ids.h"
#include "lookout/lookout_ids.h"
#include "platform/device/device.h"
#include "platform/device/device_watcher.h"
#include "platform/device/semaphore.h"
#include "platform/log/debug_log.h"
#include "platform/realtime/realtime_kit.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace vexa {

// For example 5.1 gives 4, 6.0 gives 5, 6.1 gives 6 and 10.0 gives 7; 0 stands for a version that
// fits no class.
int classifyOsVersion(const PlatformVersion& version) {
    if (version.platformId == VER_PLATFORM_WIN32_WINDOWS && version.major == 4) {
        return version.minor < 90 ? 1 : 2;
    }
    if (version.platformId != VER_PLATFORM_WIN32_NT) {
        return 0;
    }
    if (version.major == 5) {
        return version.minor == 0 ? 3 : 4;
    }
    if (version.major < 6) {
        return 0;
    }
    if (version.minor == 1) {
        return 6;
    }
    if (version.minor == 0) {
        return version.major == 6 ? 5 : 7;
    }
    return 7;
}

CUSBDriver::CUSBDriver(platform::Bus& bus, platform::DeviceProvider& devices) : m_bus(bus), m_devices(devices) {}

CUSBDriver::~CUSBDriver() {
    StopServiceThread();
    DestroyLinkWindow();
}

bool CUSBDriver::Create(platform::WindowHandle receiver) {
    if (m_thread.joinable()) {
        return false;
    }
    m_receiver = receiver;
    // The window thread takes every key after the service thread; it asks here, on that thread.
    m_windowPriority = std::make_unique<platform::RealtimeThread>("window thread");
    m_semaphore = platform::Semaphore::create(0, SEMAPHORE_MAXIMUM, platform::WordRing::Offered);
    if (!m_semaphore) {
        return false;
    }
    m_linkWindow = m_bus.createWindow(*this, LINK_WINDOW_CLASS, LINK_WINDOW_TITLE);
    m_thread = std::thread([this] { ServiceThread(); });
    m_watcher = std::make_unique<platform::DeviceWatcher>([this] {
        if (const platform::WindowHandle window = m_linkWindow.load()) {
            m_bus.postMessage(window, platform::WM_DEVICECHANGE, 0, 0);
        }
    });
    return m_linkWindow != 0;
}

std::shared_ptr<platform::Device> CUSBDriver::device() const {
    std::lock_guard lock(m_deviceMutex);
    return m_device;
}

bool CUSBDriver::Open(const std::string& path) {
    if (IsOpen()) {
        Close();
    }
    m_path = path;
    std::shared_ptr<platform::Device> opened = m_devices.open(path);
    if (!opened || !m_semaphore) {
        return false;
    }
    std::array<std::uint8_t, SEMAPHORE_HANDLE_SIZE> handle{};
    const std::uint32_t handleValue = m_semaphore->handleValue();
    std::memcpy(handle.data(), &handleValue, handle.size());
    if (!opened->control(IOCTL_SET_SEMAPHORE, handle, {})) {
        opened->close();
        return false;
    }
    {
        std::lock_guard lock(m_deviceMutex);
        m_device = opened;
    }
    if (m_watcher) {
        m_watcher->watchOpenDevice(opened);
    }
    opened->control(IOCTL_START, {}, {});
    resendHotKey(*opened);
    platform::debugLog("open usb driver OK!");
    return true;
}

bool CUSBDriver::sendBlock(platform::Device& device) {
    return device.control(IOCTL_SET_BLOCK, m_block, {});
}

bool CUSBDriver::Close() {
    m_block.fill(0);
    // Not watched any more first: this close is no driver going away.
    if (m_watcher) {
        m_watcher->watchOpenDevice(nullptr);
    }
    std::shared_ptr<platform::Device> closing;
    {
        std::lock_guard lock(m_deviceMutex);
        closing = std::move(m_device);
    }
    if (closing) {
        sendBlock(*closing);
        closing->control(IOCTL_RELEASE, {}, {});
        closing->close();
        std::lock_guard lock(m_closeMutex);
        m_letGo = true;
        // A refused release means the count is at its maximum: the thread is not waiting then and finds
        // the request on its next turn.
        if (m_semaphore->release()) {
            ++m_closeWakes;
        }
    }
    return true;
}

bool CUSBDriver::SetKeyInformation(const KeyMask& mask) {
    platform::debugLogf("Set Key information! pBuffer = %x", platform::debugAddress(mask.data()));
    const std::shared_ptr<platform::Device> current = device();
    return current && current->control(IOCTL_SET_KEY_INFO, mask, {});
}

bool CUSBDriver::IsOpen() const {
    return device() != nullptr;
}

const std::string& CUSBDriver::KeyboardName(std::uint64_t now) {
    const std::shared_ptr<platform::Device> current = device();
    if (!current) {
        m_keyboardName.clear();
        m_namedDevice.reset();
    } else if (m_namedDevice.lock() != current || now - m_namedAt >= KEYBOARD_NAME_LIFETIME_MS) {
        std::array<std::uint8_t, KEYBOARD_NAME_SIZE> name{};
        const bool told = current->control(IOCTL_GET_KEYBOARD, {}, name);
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        m_keyboardName = told ? std::string(name.begin(), end) : std::string{};
        m_namedDevice = current;
        m_namedAt = now;
    }
    return m_keyboardName;
}

int CUSBDriver::OsVersionClass() const {
    return classifyOsVersion(THIS_PLATFORM_VERSION);
}

void CUSBDriver::OnDeviceChange() {
    std::shared_ptr<platform::Device> current = device();
    platform::debugLogf("Device Change : %d,%d\n ", current ? static_cast<int>(current->handleValue()) : 0, 0);
    // A device whose driver went away is as good as closed; without this a restarted driver would never
    // be reopened.
    if (current && !current->connected()) {
        Close();
        current.reset();
    }
    if (!current && Open(m_path)) {
        if (const auto opened = device()) {
            sendBlock(*opened);
        }
        if (m_keys != nullptr) {
            m_keys->SendButtonSetting(0);
        }
    }
}

void CUSBDriver::OnSessionChange(platform::WParam event) {
    // THIS_PLATFORM_VERSION is 6.1, hence class 6, so locking and unlocking count here as well.
    const bool locksCount = OsVersionClass() >= 5;
    if (event == WTS_CONSOLE_CONNECT || (locksCount && event == WTS_SESSION_UNLOCK)) {
        Open(VEXA_DEVICE_PATH);
    } else if (event == WTS_CONSOLE_DISCONNECT || (locksCount && event == WTS_SESSION_LOCK)) {
        Close();
    }
}

void CUSBDriver::KeyEventTaken(std::uint32_t word) {
    m_backlog.Taken(word);
}

void CUSBDriver::StopServiceThread() {
    Close();
    if (m_thread.joinable()) {
        // Set before the release: a thread woken first could still read 0 and go back to waiting,
        // and the join would hang.
        m_stop.store(1);
        // A refused release means the count is at its maximum: the thread is not waiting then and finds
        // the stop flag on its next turn.
        m_semaphore->release();
        m_thread.join();
    }
    m_watcher.reset();
}

void CUSBDriver::DestroyLinkWindow() {
    // The exchange makes a second call do nothing and stops the watch from posting to the
    // destroyed window.
    if (const platform::WindowHandle window = m_linkWindow.exchange(0)) {
        m_bus.destroyWindow(window);
    }
}

platform::LResult CUSBDriver::handleMessage(std::uint32_t message, platform::WParam, platform::LParam) {
    if (message != platform::WM_DEVICECHANGE) {
        return 0;
    }
    OnDeviceChange();
    if (m_deviceChangeObserver) {
        m_deviceChangeObserver();
    }
    return 1;
}

void CUSBDriver::ServiceThread() {
    const platform::RealtimeThread realtime("service thread");
    while (m_stop.load() == 0) {
        m_semaphore->wait();
        if (takeClose()) {
            continue;
        }
        // A driver that carries the word in the page's ring saves the read's round trip.
        if (const std::optional<std::uint32_t> word = m_semaphore->takeWord()) {
            takeWord(*word);
            continue;
        }
        const std::shared_ptr<platform::Device> current = device();
        if (!current) {
            continue;
        }
        const std::array<std::uint8_t, EVENT_WORD_SIZE> input{};
        std::array<std::uint8_t, EVENT_WORD_SIZE> output{};
        std::uint32_t returned = 0;
        if (current->control(IOCTL_READ_KEY, input, output, &returned) && returned == output.size()) {
            std::uint32_t word = 0;
            std::memcpy(&word, output.data(), sizeof(word));
            takeWord(word);
        }
    }
}

void CUSBDriver::takeWord(std::uint32_t word) {
    platform::debugLogf("ServiceThread key lDataRead:%x\n", word);
    if (word == EVENT_HOT_KEY) {
        postHotKey();
        return;
    }
    noteKey(word);
    if (m_receiver != 0 && m_backlog.Admit(word)) {
        m_bus.postMessage(m_receiver, UM_DEVICE_EVENT, word, 0);
    }
}

// Lets go of the keys down when a close asked for it (posting outside the lock: a post may wait for the
// main window); true when this wake-up was the close's own.
bool CUSBDriver::takeClose() {
    bool letGo = false;
    bool ownWake = false;
    {
        std::lock_guard lock(m_closeMutex);
        letGo = std::exchange(m_letGo, false);
        ownWake = m_closeWakes > 0;
        m_closeWakes -= ownWake ? 1 : 0;
    }
    if (letGo) {
        // The words the driver put in the ring before the close came before it: they are taken first.
        while (const std::optional<std::uint32_t> word = m_semaphore->takeWord()) {
            takeWord(*word);
        }
        postLetGo();
    }
    return ownWake;
}

void CUSBDriver::noteKey(std::uint32_t word) {
    const std::uint32_t code = word & ~EVENT_RELEASE_BIT;
    if (code == 0 || code >= KEY_MASK_SIZE || code == EVENT_TRAY_ADD || code == EVENT_TRAY_DELETE) {
        return;
    }
    const bool down = (word & EVENT_RELEASE_BIT) == 0;
    m_keysDown.set(code, down);
    m_keyPressed = m_keyPressed || down;
}

// Posted by this thread, so they follow every word it read from the device before.
void CUSBDriver::postLetGo() {
    for (std::uint32_t code = 1; code < KEY_MASK_SIZE; ++code) {
        const std::uint32_t release = code | EVENT_RELEASE_BIT;
        if (m_keysDown.test(code) && m_receiver != 0 && m_backlog.Admit(release)) {
            platform::debugLogf("ServiceThread key %x let go: the device was closed", code);
            m_bus.postMessage(m_receiver, UM_DEVICE_EVENT, release, 0);
        }
    }
    // A toggle macro started by a key of this device could not be stopped by that key any more.
    if (m_keyPressed && m_receiver != 0) {
        m_bus.postMessage(m_receiver, UM_DEVICE_EVENT, EVENT_STOP_TOGGLE, 0);
    }
    m_keysDown.reset();
    m_keyPressed = false;
}

} // namespace vexa
