// Latency of a key event from the moment it is handed to the driver process to the moment Lookout's
// main window handles its UM_DEVICE_EVENT, side by side in the same run with the bus's own latency
// between two processes (the one-way post and its floor, bench/support) and with the floor every key
// event pays too: a bare command round trip to the driver. A burst of 10,000 words shows that the
// window gets every word, in order.

#include "bench/support/bus_latency.h"
#include "common/settings/function_catalogue.h"
#include "driver/driver_client.h"
#include "lookout/driver_link.h"
#include "platform/bus/bus_socket.h"
#include "platform/device/device.h"
#include "platform/loop/loop_qt.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

constexpr platform::WParam TIMEOUT_TIMER = 1;
constexpr std::uint32_t EVENT_TIMEOUT_MS = 5000;
constexpr std::uint32_t BURST_TIMEOUT_MS = 60000;
constexpr int KEY_ITERATIONS = 2000;

// Lookout's main window as far as key events go: it keeps the words it handles and when it handled the
// last one.
class MainWindow : public platform::MessageTarget {
public:
    explicit MainWindow(platform::Loop& loop) : m_loop(loop) {}

    platform::LResult handleMessage(std::uint32_t message, platform::WParam wParam, platform::LParam) override {
        if (message == platform::UM_DEVICE_EVENT) {
            m_lastHandled = Clock::now();
            m_words.push_back(static_cast<std::uint32_t>(wParam));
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
    std::vector<std::uint32_t> m_words;
    std::size_t m_awaited = 0;
    Clock::time_point m_lastHandled;
};

// Hands commands to the driver from a thread of its own, as the keyboard would, so that the window
// thread waits in its loop as Lookout's does. Each command's start is stamped just before it is sent.
class Typist {
public:
    Typist() : m_thread([this] { run(); }) {}
    ~Typist() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    void type(std::string command) {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(std::move(command));
        }
        m_wake.notify_one();
    }
    Clock::time_point lastStart() {
        std::lock_guard lock(m_mutex);
        return m_lastStart;
    }

private:
    void run() {
        for (;;) {
            std::string command;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_commands.empty(); });
                if (m_commands.empty()) {
                    return;
                }
                command = std::move(m_commands.front());
                m_commands.pop_front();
                m_lastStart = Clock::now();
            }
            driver::sendCommand(command);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_commands;
    bool m_stop = false;
    Clock::time_point m_lastStart;
    std::thread m_thread;
};

struct Context {
    platform::Bus& bus;
    platform::Loop& loop;
    const bench::BusLatency& busLatency;
};

// A serving driver and Lookout's driver link, open, with key 21 marked, posting to a main window.
struct Rig {
    explicit Rig(Context& context) : bus(context.bus), window(context.loop) {
        activeRecord(*settings, 0).FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
        link = std::make_unique<DriverLink>(bus, *devices, *settings);
        handle = bus.createWindow(window, "VexaBench", "Lookout");
        link->Create(handle);
        link->Open(VEXA_DEVICE_PATH);
        link->SendButtonSetting(0);
    }
    ~Rig() {
        link.reset();
        bus.destroyWindow(handle);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    bool ready() const { return driver.serving() && link->driver().IsOpen(); }

    platform::Bus& bus;
    driver::DriverProcess driver{VEXA_DRIVER_PROGRAM, true};
    std::unique_ptr<platform::DeviceProvider> devices = platform::createSocketDeviceProvider();
    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    MainWindow window;
    platform::WindowHandle handle = 0;
    std::unique_ptr<DriverLink> link;
};

void keyPressToWindow(benchmark::State& state, Context& context) {
    Rig rig(context);
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    Typist typist;
    std::vector<double> latencies;
    std::size_t expected = 0;
    for (auto _ : state) {
        typist.type("press 21");
        if (!rig.window.waitFor(++expected, EVENT_TIMEOUT_MS)) {
            state.SkipWithError("a key press did not reach the window");
            return;
        }
        const std::chrono::duration<double> elapsed = rig.window.lastHandled() - typist.lastStart();
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
        // The release is not timed (manual time): it only keeps the key's state honest.
        typist.type("release 21");
        if (!rig.window.waitFor(++expected, EVENT_TIMEOUT_MS)) {
            state.SkipWithError("a key release did not reach the window");
            return;
        }
    }
    const bench::Percentiles measured = bench::percentiles(std::move(latencies));
    bench::reportPercentiles(state, measured);
    const bench::Percentiles& post = context.busLatency.postOneWay();
    state.counters["bus_post_median_us"] = post.median;
    state.counters["bus_post_p99_us"] = post.p99;
    state.counters["x_bus_post_median"] = post.median > 0 ? measured.median / post.median : 0;
}

void commandRoundTripFloor(benchmark::State& state, Context& context) {
    Rig rig(context);
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto start = Clock::now();
        driver::sendCommand("status");
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    bench::reportPercentiles(state, bench::percentiles(std::move(latencies)));
}

void burstOfTenThousand(benchmark::State& state, Context& context) {
    Rig rig(context);
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    constexpr std::uint32_t BURST = 10000;
    Typist typist;
    char command[32];
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < BURST; ++i) {
            std::snprintf(command, sizeof(command), "word 0x%x", 0x10000 + i);
            typist.type(command);
        }
        // Lost words show as a shortfall once the wait gives up.
        rig.window.waitFor(BURST, BURST_TIMEOUT_MS);
    }
    const std::vector<std::uint32_t>& words = rig.window.words();
    std::size_t misplaced = 0;
    for (std::uint32_t i = 0; i < std::min<std::size_t>(words.size(), BURST); ++i) {
        misplaced += words[i] != 0x10000 + i ? 1 : 0;
    }
    state.counters["events"] = BURST;
    state.counters["handled"] = static_cast<double>(words.size());
    state.counters["lost"] = static_cast<double>(BURST - std::min<std::size_t>(words.size(), BURST));
    state.counters["out_of_order"] = static_cast<double>(misplaced);
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = bench::BusLatency::serveIfPeer(argc, argv)) {
        return *code;
    }
    bench::PrivateRuntime runtime;
    QCoreApplication application(argc, argv);
    platform::QtLoop loop;
    platform::SocketBus bus(loop);
    bench::BusLatency busLatency(bus);
    if (!runtime.valid() || !busLatency.ready()) {
        return 1;
    }
    Context context{bus, loop, busLatency};
    busLatency.registerBenchmarks();
    benchmark::RegisterBenchmark("BM_KeyPressToWindow",
                                 [&](benchmark::State& state) { keyPressToWindow(state, context); })
        ->UseManualTime()
        ->Iterations(KEY_ITERATIONS)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CommandRoundTripFloor",
                                 [&](benchmark::State& state) { commandRoundTripFloor(state, context); })
        ->UseManualTime()
        ->Iterations(KEY_ITERATIONS)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BurstOfTenThousand",
                                 [&](benchmark::State& state) { burstOfTenThousand(state, context); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
