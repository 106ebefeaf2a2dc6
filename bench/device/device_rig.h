#pragma once

// Lookout's side of a key's way, shared by the device benchmarks: a main window that keeps the
// UM_DEVICE_EVENT words it handles, and Lookout's driver link, open on the served device with slot 0
// (device key code 21, Escape on the default keyboard) marked, posting to that window.

#include "bench/support/bus_latency.h"
#include "common/settings/function_catalogue.h"
#include "lookout/key_download.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus.h"
#include "platform/device/device.h"
#include "platform/loop/loop.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexa::bench {

using Clock = std::chrono::steady_clock;

constexpr platform::WParam TIMEOUT_TIMER = 1;
constexpr std::uint32_t EVENT_TIMEOUT_MS = 5000;

// Lookout's main window as far as key events go: it keeps the words it handles and when it handled the
// last one, and tells the link each word was taken, as Lookout's window does (the link holds back presses
// beyond its backlog otherwise).
class MainWindow : public platform::MessageTarget {
public:
    explicit MainWindow(platform::Loop& loop) : m_loop(loop) {}

    void tellTaken(DeviceLink* link) { m_link = link; }

    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam) override {
        if (message == UM_DEVICE_EVENT) {
            m_lastHandled = Clock::now();
            m_words.push_back(static_cast<std::uint32_t>(wParam));
            if (m_link != nullptr) {
                m_link->KeyEventTaken(static_cast<std::uint32_t>(wParam));
            }
            if (m_words.size() >= m_awaited) {
                m_loop.quit(0);
            }
        } else if (message == platform::WM_TIMER) {
            m_loop.quit(1);
        }
        return 0;
    }

    // Runs the loop until `count` words have been handled; false when they do not all come in time.
    bool waitFor(std::size_t count, std::uint32_t timeoutMs) {
        if (m_words.size() >= count) {
            return true;
        }
        m_awaited = count;
        m_loop.SetTimer(this, TIMEOUT_TIMER, timeoutMs);
        const bool arrived = m_loop.run() == 0;
        m_loop.KillTimer(this, TIMEOUT_TIMER);
        return arrived;
    }
    Clock::time_point lastHandled() const { return m_lastHandled; }
    const std::vector<std::uint32_t>& words() const { return m_words; }

private:
    platform::Loop& m_loop;
    DeviceLink* m_link = nullptr;
    std::vector<std::uint32_t> m_words;
    std::size_t m_awaited = 0;
    Clock::time_point m_lastHandled;
};

struct Context {
    platform::Bus& bus;
    platform::Loop& loop;
    const BusLatency& busLatency;
};

// Lookout's driver link, open with slot 0 marked, posting to a main window; the device must be served
// before it is made.
struct LookoutSide {
    explicit LookoutSide(Context& context) : bus(context.bus), window(context.loop) {
        activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
        link = std::make_unique<CUSBDriver>(bus, *devices);
        window.tellTaken(link.get());
        handle = bus.createWindow(window, "VexaBench", "Lookout");
        link->Create(handle);
        link->Open(VEXA_DEVICE_PATH);
        SendButtonSetting(*settings, *link, 0);
    }
    ~LookoutSide() {
        window.tellTaken(nullptr);
        link.reset();
        bus.destroyWindow(handle);
    }
    LookoutSide(const LookoutSide&) = delete;
    LookoutSide& operator=(const LookoutSide&) = delete;
    bool open() const { return link->IsOpen(); }

    platform::Bus& bus;
    std::unique_ptr<platform::DeviceProvider> devices = platform::createSocketDeviceProvider();
    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    MainWindow window;
    platform::WindowHandle handle = 0;
    std::unique_ptr<CUSBDriver> link;
};

} // namespace vexa::bench
