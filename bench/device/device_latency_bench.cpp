// Latency of a key event from the moment it is handed to the driver process to the moment the driver
// link in this process hands it to the main window's receiver; beside it, the floor: a bare command
// round trip to the driver, which every measured event pays too.

#include "common/settings/function_catalogue.h"
#include "driver/driver_client.h"
#include "lookout/key_download.h"
#include "lookout/usb_driver.h"
#include "platform/device/device.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class TimingReceiver : public vexa::DeviceEventReceiver {
public:
    void postDeviceEvent(std::uint32_t word) override {
        const auto now = Clock::now();
        std::lock_guard lock(m_mutex);
        m_words.push_back(word);
        m_last = now;
        m_arrived.notify_all();
    }
    void postDeviceChange() override {}

    // Waits for the word count to reach `count`; the arrival time of the last one.
    Clock::time_point waitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [&] { return m_words.size() >= count; });
        return m_last;
    }
    std::vector<std::uint32_t> words() {
        std::lock_guard lock(m_mutex);
        return m_words;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_words.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::uint32_t> m_words;
    Clock::time_point m_last;
};

// A private runtime folder, a serving driver and an open link with key 21 marked.
struct Rig {
    Rig() {
        char pattern[] = "/tmp/vexa-bench-XXXXXX";
        root = mkdtemp(pattern);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        driver = std::make_unique<vexa::driver::DriverProcess>(VEXA_DRIVER_PROGRAM, true);
        link = std::make_unique<vexa::CUSBDriver>(*devices);
        link->Create(&receiver);
        link->Open(vexa::VEXA_DEVICE_PATH);
        auto settings = std::make_unique<vexa::SettingsBlock>();
        vexa::activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(vexa::FunctionCode::SINGLEKEY);
        vexa::SendButtonSetting(*settings, *link, 0);
    }
    ~Rig() {
        link.reset();
        driver.reset();
        std::filesystem::remove_all(root);
    }
    bool ready() const { return driver->serving() && link->IsOpen(); }

    std::filesystem::path root;
    std::unique_ptr<vexa::platform::DeviceProvider> devices = vexa::platform::createSocketDeviceProvider();
    TimingReceiver receiver;
    std::unique_ptr<vexa::driver::DriverProcess> driver;
    std::unique_ptr<vexa::CUSBDriver> link;
};

void reportPercentiles(benchmark::State& state, std::vector<double>& microseconds) {
    if (microseconds.empty()) {
        return;
    }
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    state.counters["p99_us"] = microseconds[std::min(microseconds.size() - 1, microseconds.size() * 99 / 100)];
}

void BM_KeyPressToReceiver(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    std::vector<double> latencies;
    std::size_t expected = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        vexa::driver::sendCommand("press 21");
        const auto arrived = rig.receiver.waitFor(++expected);
        const std::chrono::duration<double> elapsed = arrived - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
        // The release is not timed (manual time): it only keeps the key's state honest.
        vexa::driver::sendCommand("release 21");
        rig.receiver.waitFor(++expected);
    }
    reportPercentiles(state, latencies);
}
BENCHMARK(BM_KeyPressToReceiver)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_CommandRoundTripFloor(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto start = Clock::now();
        vexa::driver::sendCommand("status");
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    reportPercentiles(state, latencies);
}
BENCHMARK(BM_CommandRoundTripFloor)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_BurstOfTenThousand(benchmark::State& state) {
    Rig rig;
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    constexpr std::uint32_t BURST = 10000;
    std::size_t lost = 0;
    std::size_t misplaced = 0;
    char command[32];
    for (auto _ : state) {
        rig.receiver.clear();
        for (std::uint32_t i = 0; i < BURST; ++i) {
            std::snprintf(command, sizeof(command), "word 0x%x", 0x10000 + i);
            vexa::driver::sendCommand(command);
        }
        rig.receiver.waitFor(BURST);
        const auto words = rig.receiver.words();
        lost += BURST - std::min<std::size_t>(words.size(), BURST);
        for (std::uint32_t i = 0; i < std::min<std::size_t>(words.size(), BURST); ++i) {
            misplaced += words[i] != 0x10000 + i ? 1 : 0;
        }
    }
    state.counters["events"] = BURST;
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["out_of_order"] = static_cast<double>(misplaced);
}
BENCHMARK(BM_BurstOfTenThousand)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
