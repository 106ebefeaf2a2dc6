// Latency of a key event from the moment it is handed to the driver process to the moment Lookout's
// main window handles its UM_DEVICE_EVENT, side by side in the same run with the bus's own latency
// between two processes (the one-way post and its floor, bench/support) and with the floor every key
// event pays too: a bare command round trip to the driver. The key is timed on a quiet machine and on one
// oversubscribed three times by busy processes (CpuHogs), each beside its goal, once with RealtimeKit
// refusing (the threads run at normal priority, as on a desktop without it) and once granting real-time
// scheduling: a stand-in RealtimeKit on a system bus of the run's own answers, so both are timed on any
// machine (granting needs the right to raise a thread's priority; without it the "realtime" counter
// shows 0). Real-time and loaded once more while another program posts to the window on new connections,
// which the bus's I/O thread, at normal priority, has to read before a key may pass them. A burst of
// 10,000 words shows that the window gets every word, in order. The keys of a real keyboard are timed in
// keyboard_bench.cpp.

#include "bench/device/cpu_hogs.h"
#include "bench/device/device_rig.h"
#include "bench/device/keyboard_bench.h"
#include "bench/support/bus_latency.h"
#include "driver/driver_client.h"
#include "platform/bus/bus_socket.h"
#include "platform/bus/frame.h"
#include "platform/bus/socket_util.h"
#include "platform/loop/loop_qt.h"
#include "platform/realtime/realtime_kit.h"
#include "platform/runtime/runtime_dir.h"
#include "tests/realtime/realtime_kit_standin.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vexa;
using bench::Clock;
using bench::Context;
using bench::EVENT_TIMEOUT_MS;

constexpr std::uint32_t BURST_TIMEOUT_MS = 60000;
constexpr int KEY_ITERATIONS = 2000;
constexpr int HOGS_PER_CORE = 3;

// What a marked key may take, driver to window, in microseconds.
struct KeyGoal {
    double p99;
    double max; // 0: none
};

enum class Priority { Refused, Granted };
enum class Posts { None, OnNewConnections };
constexpr KeyGoal QUIET_GOAL{200, 0};
constexpr KeyGoal LOADED_GOAL{400, 1000};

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
        // It stands in for the keyboard, which no run queue delays: it asks as the driver's threads do.
        const platform::RealtimeThread realtime("typist");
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

// Another program at normal priority that posts to the window about every POST_PACE, each post on a
// connection of its own, as programs that find a window and post to it once do: the bus's I/O thread has
// connections to accept and read while keys come, and a key waits until they are read.
constexpr auto POST_PACE = std::chrono::microseconds(500);

class Chatter {
public:
    explicit Chatter(platform::WindowHandle window) : m_window(window), m_thread([this] { run(); }) {}
    ~Chatter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Chatter(const Chatter&) = delete;
    Chatter& operator=(const Chatter&) = delete;

    // The posts written so far.
    int written() {
        std::lock_guard lock(m_mutex);
        return m_written;
    }

private:
    void run() {
        const std::optional<std::filesystem::path> folder = platform::runtimeDirectory();
        if (!folder) {
            return;
        }
        const std::filesystem::path socket = *folder / ("bus-" + std::to_string(getpid()) + ".sock");
        platform::Frame post;
        post.type = platform::FrameType::Post;
        post.target = m_window;
        post.message = platform::WM_USER + 9;
        const std::vector<std::byte> bytes = platform::encodeFrame(post);
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, POST_PACE, [this] { return m_stop; })) {
            const platform::UniqueFd fd = platform::connectSocket(socket);
            m_written += fd.valid() && platform::writeAll(fd.get(), bytes, 1000) ? 1 : 0;
        }
    }

    platform::WindowHandle m_window;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_written = 0;
    std::thread m_thread;
};

// A serving driver and Lookout's side, open.
struct Rig {
    explicit Rig(Context& context) : lookout(context) {}
    bool ready() const { return driver.serving() && lookout.open(); }

    driver::DriverProcess driver{VEXA_DRIVER_PROGRAM, true};
    bench::LookoutSide lookout;
};

void keyPressToWindow(benchmark::State& state, Context& context, test::RealtimeKitStandIn& kit, const KeyGoal& goal,
                      int hogsPerCore, Priority priority, Posts posts) {
    kit.refuse = priority == Priority::Refused;
    kit.grant = priority == Priority::Granted;
    Rig rig(context);
    if (!rig.ready()) {
        state.SkipWithError("the driver did not start");
        return;
    }
    Typist typist;
    std::size_t expected = 0;
    const auto typeKey = [&](const char* command) {
        typist.type(command);
        return rig.lookout.window.waitFor(++expected, EVENT_TIMEOUT_MS);
    };
    // Each thread of the way asks for its priority before it takes its first key, and the asking is slow
    // on a busy machine: a key that arrived proves every thread has its answer, so this one is not timed
    // and comes before the busy processes do. Otherwise the first keys of a loaded run are timed at
    // normal priority, behind every busy process.
    if (!typeKey("press 21") || !typeKey("release 21")) {
        state.SkipWithError("the first key did not reach the window");
        return;
    }
    std::vector<double> latencies;
    const bench::CpuHogs hogs(hogsPerCore);
    std::optional<Chatter> chatter;
    if (posts == Posts::OnNewConnections) {
        chatter.emplace(rig.lookout.handle);
    }
    for (auto _ : state) {
        if (!typeKey("press 21")) {
            state.SkipWithError("a key press did not reach the window");
            return;
        }
        const std::chrono::duration<double> elapsed = rig.lookout.window.lastHandled() - typist.lastStart();
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
        // The release is not timed (manual time): it only keeps the key's state honest.
        if (!typeKey("release 21")) {
            state.SkipWithError("a key release did not reach the window");
            return;
        }
    }
    const double slowest = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    const auto overOneMs = std::count_if(latencies.begin(), latencies.end(), [](double us) { return us > 1000; });
    const bench::Percentiles measured = bench::percentiles(std::move(latencies));
    bench::reportPercentiles(state, measured);
    state.counters["max_us"] = slowest;
    state.counters["over_1ms"] = static_cast<double>(overOneMs);
    state.counters["goal_p99_us"] = goal.p99;
    state.counters["goal_max_us"] = goal.max;
    state.counters["hogs"] = hogs.count();
    state.counters["realtime"] = platform::runsRealtime() ? 1 : 0; // the window thread's
    state.counters["posts"] = chatter ? chatter->written() : 0;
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
        rig.lookout.window.waitFor(BURST, BURST_TIMEOUT_MS);
    }
    const std::vector<std::uint32_t>& words = rig.lookout.window.words();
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
    // Before anything asks the system bus: its address is read once.
    test::PrivateSystemBus systemBus;
    QCoreApplication application(argc, argv);
    platform::QtLoop loop;
    platform::SocketBus bus(loop);
    bench::BusLatency busLatency(bus);
    if (!runtime.valid() || !busLatency.ready() || !systemBus.running() || !systemBus.startRealtimeKit()) {
        return 1;
    }
    Context context{bus, loop, busLatency};
    busLatency.registerBenchmarks();
    struct KeyRun {
        const char* name;
        KeyGoal goal;
        int hogsPerCore;
        Priority priority;
        Posts posts = Posts::None;
    };
    for (const KeyRun& run :
         {KeyRun{"BM_KeyPressToWindow", QUIET_GOAL, 0, Priority::Refused},
          KeyRun{"BM_KeyPressToWindowLoaded", LOADED_GOAL, HOGS_PER_CORE, Priority::Refused},
          KeyRun{"BM_KeyPressToWindowRealtime", QUIET_GOAL, 0, Priority::Granted},
          KeyRun{"BM_KeyPressToWindowRealtimeLoaded", LOADED_GOAL, HOGS_PER_CORE, Priority::Granted},
          KeyRun{"BM_KeyPressToWindowRealtimeLoadedWithPosts", LOADED_GOAL, HOGS_PER_CORE, Priority::Granted,
                 Posts::OnNewConnections}}) {
        benchmark::RegisterBenchmark(run.name,
                                     [&, run](benchmark::State& state) {
                                         keyPressToWindow(state, context, systemBus.kit, run.goal, run.hogsPerCore,
                                                          run.priority, run.posts);
                                     })
            ->UseManualTime()
            ->Iterations(KEY_ITERATIONS)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("BM_CommandRoundTripFloor",
                                 [&](benchmark::State& state) { commandRoundTripFloor(state, context); })
        ->UseManualTime()
        ->Iterations(KEY_ITERATIONS)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BurstOfTenThousand",
                                 [&](benchmark::State& state) { burstOfTenThousand(state, context); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    bench::registerKeyboardBenchmarks(context, KEY_ITERATIONS);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
