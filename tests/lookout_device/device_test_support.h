#pragma once

// What the driver-link tests share: a receiver that stands in for Lookout's main window, and the capture
// of debug lines.

#include "lookout/debug_log.h"
#include "lookout/usb_driver.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vexa::test {

class RecordingReceiver : public DeviceEventReceiver {
public:
    void postDeviceEvent(std::uint32_t word) override {
        std::unique_lock lock(m_mutex);
        // A closed gate holds the service thread here, as a busy main window would let events pile up.
        m_changed.wait(lock, [this] { return m_gateOpen; });
        m_words.push_back(word);
        m_changed.notify_all();
    }

    void postDeviceChange() override {
        std::lock_guard lock(m_mutex);
        ++m_deviceChanges;
        m_changed.notify_all();
    }

    bool waitForWords(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_words.size() >= count; });
    }

    bool waitForDeviceChanges(int count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_deviceChanges >= count; });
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
    int m_deviceChanges = 0;
    bool m_gateOpen = true;
};

class DebugCapture {
public:
    DebugCapture() {
        setDebugSink([this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~DebugCapture() { setDebugSink({}); }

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
