#pragma once

// What the driver-link tests share: a bus that stands in for Lookout's main window and the link's hidden
// window, and the capture of debug lines.

#include "lookout/lookout_ids.h"
#include "lookout/usb_driver.h"
#include "platform/log/debug_log.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vexa::test {

// Keeps the event words posted to the main window and counts the device changes posted to the link's
// window; both come from threads of the link.
class RecordingBus : public platform::Bus {
public:
    static constexpr platform::WindowHandle MAIN_WINDOW = 0x100000001;
    static constexpr platform::WindowHandle LINK_WINDOW = 0x100000002;

    platform::WindowHandle createWindow(platform::MessageTarget&, std::string_view, std::string_view) override {
        return LINK_WINDOW;
    }
    void destroyWindow(platform::WindowHandle) override {}
    platform::WindowHandle findWindow(const std::optional<std::string>&, const std::optional<std::string>&) override {
        return 0;
    }
    bool postMessage(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                     platform::LParam lParam) override {
        std::unique_lock lock(m_mutex);
        if (window == MAIN_WINDOW && message == UM_DEVICE_EVENT) {
            // A closed gate holds the service thread here, as a busy main window would let events pile up.
            m_changed.wait(lock, [this] { return m_gateOpen; });
            m_words.push_back(static_cast<std::uint32_t>(wParam));
        } else if (window == MAIN_WINDOW && message == platform::WM_HOTKEY) {
            m_words.push_back(HOT_KEY_MARK);
            m_hotKeys.emplace_back(wParam, lParam);
        } else if (window == LINK_WINDOW && message == platform::WM_DEVICECHANGE) {
            ++m_deviceChanges;
        }
        m_changed.notify_all();
        return true;
    }
    platform::LResult sendMessage(platform::WindowHandle, std::uint32_t, platform::WParam, platform::LParam) override {
        return 0;
    }
    platform::LResult sendCopyData(platform::WindowHandle, platform::WindowHandle, std::uintptr_t,
                                   std::span<const std::byte>) override {
        return 0;
    }

    bool waitForWords(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_words.size() >= count; });
    }

    bool waitForDeviceChanges(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_deviceChanges >= count; });
    }

    // Stands in the words for a WM_HOTKEY posted between them.
    static constexpr std::uint32_t HOT_KEY_MARK = 0xFFFFFFFF;
    std::vector<std::pair<platform::WParam, platform::LParam>> hotKeys() const {
        std::lock_guard lock(m_mutex);
        return m_hotKeys;
    }
    std::vector<std::uint32_t> words() const {
        std::lock_guard lock(m_mutex);
        return m_words;
    }

    void setGateOpen(bool open) {
        std::lock_guard lock(m_mutex);
        m_gateOpen = open;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint32_t> m_words;
    std::vector<std::pair<platform::WParam, platform::LParam>> m_hotKeys;
    int m_deviceChanges = 0;
    bool m_gateOpen = true;
};

class DebugCapture {
public:
    DebugCapture() {
        platform::setDebugSink([this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~DebugCapture() { platform::setDebugSink({}); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace vexa::test
