/*
 * Times messages crossing the bus between two processes and sets them beside a bare 48-byte socket
 * round trip. The program plays both sides: run with the argument "serve" it becomes a window that
 * answers the benchmark messages until it is closed; otherwise BusLatency forks an echo child,
 * starts the program again as the server and finds its window by title. The bare trip is
 * registered first, because the two bus benchmarks divide by the median it leaves in m_bare. A
 * PrivateRuntime set up before the server starts reaches it through the inherited environment.
 */
#include "bench/support/bus_latency.h"

#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"

#include <QCoreApplication>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace vexa::bench {

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr char SERVER_TITLE[] = "BenchServer";
constexpr char SERVE_ARGUMENT[] = "serve";
constexpr std::uint32_t BENCH_ECHO = WM_USER + 1; // returns wParam
// lParam: the sender's steady clock in nanoseconds when it posted; the peer keeps the delay.
constexpr std::uint32_t BENCH_STAMP = WM_USER + 2;
// Returns the median (wParam 0) or 99th percentile (wParam 1) of the kept delays in nanoseconds.
constexpr std::uint32_t BENCH_STATS = WM_USER + 3;
constexpr std::uint32_t BENCH_FORGET = WM_USER + 4; // drops the kept delays
// The size of a sent message on the bus, so that the floor moves as many bytes.
constexpr std::size_t PING_BYTES = 48;
// A fixed count spares the library its trial runs of growing length, and leaves 199 samples above
// the 99th percentile at index 19800.
constexpr int ITERATIONS = 20000;

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

class ServerWindow : public MessageTarget {
public:
    explicit ServerWindow(Loop& loop) : m_loop(loop) {}
    LResult handleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        switch (message) {
        case BENCH_ECHO:
            return static_cast<LResult>(wParam);
        case BENCH_STAMP:
            m_delays.push_back(static_cast<double>(nanosecondsNow() - lParam));
            return 0;
        case BENCH_STATS: {
            // percentiles() sorts a copy, so the kept delays are still there for the second
            // request, which asks for the other figure. The answer is cut to whole nanoseconds.
            const Percentiles delays = percentiles(m_delays);
            return static_cast<LResult>(wParam == 0 ? delays.median : delays.p99);
        }
        case BENCH_FORGET:
            m_delays.clear();
            return 0;
        case WM_CLOSE:
            m_loop.quit(0);
            return 0;
        default:
            return 0;
        }
    }

private:
    Loop& m_loop;
    std::vector<double> m_delays;
};

// Runs in the forked child until the other end closes and read gives 0. It leaves by _exit, since
// exit would run the parent's exit handlers and flush its copied output buffers a second time.
[[noreturn]] void echoBytes(int fd) {
    std::array<char, PING_BYTES> buffer{};
    for (;;) {
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t received = read(fd, buffer.data() + got, buffer.size() - got);
            if (received <= 0) {
                _exit(0);
            }
            got += static_cast<std::size_t>(received);
        }
        if (write(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
            _exit(0);
        }
    }
}

pid_t spawnServer() {
    char serveArgument[sizeof SERVE_ARGUMENT];
    std::memcpy(serveArgument, SERVE_ARGUMENT, sizeof SERVE_ARGUMENT);
    char self[] = "/proc/self/exe";
    char* arguments[] = {self, serveArgument, nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, self, nullptr, nullptr, arguments, environ) == 0 ? pid : -1;
}

} // namespace

// Picks by index from the sorted samples, without interpolation: of 20000 it takes numbers 10000
// and 19800, counted from 0. An empty vector gives a default Percentiles.
Percentiles percentiles(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

void reportPercentiles(benchmark::State& state, const Percentiles& microseconds) {
    state.counters["median_us"] = microseconds.median;
    state.counters["p99_us"] = microseconds.p99;
}

PrivateRuntime::PrivateRuntime() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
        // mkdtemp has replaced the X's in the string itself, so pattern now holds the real folder
        // name. On failure m_path stays empty and XDG_RUNTIME_DIR keeps its value.
        m_path = pattern;
        setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    }
}

PrivateRuntime::~PrivateRuntime() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Gives an exit code when this process was the server and nothing otherwise. It has to be asked
// before a BusLatency is created: a server that went on to do so would start a server of its own.
std::optional<int> BusLatency::serveIfPeer(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], SERVE_ARGUMENT) != 0) {
        return std::nullopt;
    }
    QCoreApplication application(argc, argv);
    QtLoop loop;
    SocketBus bus(loop);
    ServerWindow window(loop);
    const WindowHandle handle = bus.createWindow(window, "Bench", SERVER_TITLE);
    const int code = loop.run();
    bus.destroyWindow(handle);
    return code;
}

BusLatency::BusLatency(Bus& bus) : m_bus(bus) {
    int ends[2];
    // Close-on-exec keeps the spawned server from holding a copy of either end; with one open
    // there, the echo child would not see the stream end.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    m_echo = fork();
    if (m_echo == 0) {
        // fork copied this end too; if the child kept it, its own copy would hold the stream open
        // and its read would never give 0.
        close(ends[0]);
        echoBytes(ends[1]);
    }
    close(ends[1]);
    m_echoFd = ends[0];
    m_serverPid = spawnServer();
    // Waits for the server's window, up to 500 tries with 10 ms after each, so about 5 s. m_server
    // stays 0 if the window never shows up.
    for (int attempt = 0; attempt < 500 && m_serverPid > 0 && m_server == 0; ++attempt) {
        m_server = m_bus.findWindow(std::nullopt, SERVER_TITLE);
        usleep(10000);
    }
}

BusLatency::~BusLatency() {
    if (m_server != 0) {
        m_bus.postMessage(m_server, WM_CLOSE, 0, 0);
    } else if (m_serverPid > 0) {
        kill(m_serverPid, SIGTERM);
    }
    // Closing comes before the waits: the echo child ends only once this socket is closed, so
    // waiting for it first would hang.
    close(m_echoFd);
    if (m_serverPid > 0) {
        waitpid(m_serverPid, nullptr, 0);
    }
    if (m_echo > 0) {
        waitpid(m_echo, nullptr, 0);
    }
}

void BusLatency::registerBenchmarks() {
    // The lambdas hold this object's address, so it must live until the benchmarks have run.
    benchmark::RegisterBenchmark("BM_BareSocketRoundTrip", [this](benchmark::State& state) { bareRoundTrip(state); })
        ->UseManualTime()
        ->Iterations(ITERATIONS);
    benchmark::RegisterBenchmark("BM_BusSendRoundTrip", [this](benchmark::State& state) { sendRoundTrip(state); })
        ->UseManualTime()
        ->Iterations(ITERATIONS);
    benchmark::RegisterBenchmark("BM_BusPostOneWay", [this](benchmark::State& state) { postOneWay(state); })
        ->UseManualTime()
        ->Iterations(ITERATIONS);
}

void BusLatency::bareRoundTrip(benchmark::State& state) {
    std::array<char, PING_BYTES> buffer{};
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (write(m_echoFd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
            state.SkipWithError("echo peer gone");
            return;
        }
        for (std::size_t got = 0; got < buffer.size();) {
            const ssize_t received = read(m_echoFd, buffer.data() + got, buffer.size() - got);
            if (received <= 0) {
                state.SkipWithError("echo peer gone");
                return;
            }
            got += static_cast<std::size_t>(received);
        }
        samples.push_back(microsecondsSince(start));
        state.SetIterationTime(samples.back() / 1e6);
    }
    m_bare = percentiles(std::move(samples));
    reportPercentiles(state, m_bare);
}

void BusLatency::sendRoundTrip(benchmark::State& state) {
    std::vector<double> samples;
    WParam value = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const LResult result = m_bus.sendMessage(m_server, BENCH_ECHO, ++value, 0);
        samples.push_back(microsecondsSince(start));
        state.SetIterationTime(samples.back() / 1e6);
        // The value grows by one each time, starting from 1, so a leftover answer or a plain 0 is
        // caught.
        if (result != static_cast<LResult>(value)) {
            state.SkipWithError("wrong answer");
            return;
        }
    }
    const Percentiles measured = percentiles(std::move(samples));
    reportPercentiles(state, measured);
    state.counters["x_bare_median"] = m_bare.median > 0 ? measured.median / m_bare.median : 0;
}

// From the post to the start of the receiving handler, on the monotonic clock both processes share (the
// stamp is taken before the post, the peer reads the clock first thing in its handler). Each post is
// followed by a sent message, so that no post queues behind the one before it.
void BusLatency::postOneWay(benchmark::State& state) {
    // The server keeps its delays from run to run, so those of an earlier repetition are dropped
    // first.
    m_bus.sendMessage(m_server, BENCH_FORGET, 0, 0);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        m_bus.postMessage(m_server, BENCH_STAMP, 0, nanosecondsNow());
        m_bus.sendMessage(m_server, BENCH_ECHO, 0, 0);
        // This time covers the sent message too; the one-way figures come from the server's own
        // delays below.
        state.SetIterationTime(microsecondsSince(start) / 1e6);
    }
    m_post.median = static_cast<double>(m_bus.sendMessage(m_server, BENCH_STATS, 0, 0)) / 1e3;
    m_post.p99 = static_cast<double>(m_bus.sendMessage(m_server, BENCH_STATS, 1, 0)) / 1e3;
    reportPercentiles(state, m_post);
    // A bare one-way trip is half the bare round trip: both halves cross the same socket in the same way.
    state.counters["x_half_bare_median"] = m_bare.median > 0 ? m_post.median / (m_bare.median / 2) : 0;
}

} // namespace vexa::bench
