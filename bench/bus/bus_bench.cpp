// Latency of the bus between two processes, side by side with the floor: a bare Unix-socket ping-pong
// between two processes in the same run. The counters give each median and 99th percentile in
// microseconds and the bus's medians as multiples of the bare socket's.

#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>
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
#include <filesystem>
#include <vector>

extern char** environ;

namespace {

using namespace vexa::platform;
using Clock = std::chrono::steady_clock;

constexpr char SERVER_TITLE[] = "BenchServer";
constexpr std::uint32_t BENCH_ECHO = WM_USER + 1; // returns wParam
// lParam: the sender's steady clock in nanoseconds when it posted; the server keeps the delay.
constexpr std::uint32_t BENCH_STAMP = WM_USER + 2;
// Returns the median (wParam 0) or 99th percentile (wParam 1) of the kept delays in nanoseconds.
constexpr std::uint32_t BENCH_STATS = WM_USER + 3;
// The size of a sent message on the bus, so that the floor moves as many bytes.
constexpr std::size_t PING_BYTES = 48;

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> samples) {
    if (samples.empty()) {
        return {};
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

Percentiles g_bare;

void report(benchmark::State& state, const std::vector<double>& samples, double bareMedian) {
    const Percentiles measured = percentiles(samples);
    state.counters["median_us"] = measured.median;
    state.counters["p99_us"] = measured.p99;
    if (bareMedian > 0) {
        state.counters["x_bare_median"] = measured.median / bareMedian;
    }
}

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// --- the peer processes ---

std::int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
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
            const Percentiles delays = percentiles(m_delays);
            return static_cast<LResult>(wParam == 0 ? delays.median : delays.p99);
        }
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

int serve(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QtLoop loop;
    SocketBus bus(loop);
    ServerWindow window(loop);
    const WindowHandle handle = bus.createWindow(window, "Bench", SERVER_TITLE);
    const int code = loop.run();
    bus.destroyWindow(handle);
    return code;
}

void echoBytes(int fd) {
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

// --- the client side ---

struct Client {
    int echoFd = -1;
    SocketBus* bus = nullptr;
    WindowHandle server = 0;
};

Client g_client;

void BM_BareSocketRoundTrip(benchmark::State& state) {
    std::array<char, PING_BYTES> buffer{};
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (write(g_client.echoFd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
            state.SkipWithError("echo peer gone");
            break;
        }
        for (std::size_t got = 0; got < buffer.size();) {
            const ssize_t received = read(g_client.echoFd, buffer.data() + got, buffer.size() - got);
            if (received <= 0) {
                state.SkipWithError("echo peer gone");
                return;
            }
            got += static_cast<std::size_t>(received);
        }
        samples.push_back(microsecondsSince(start));
        state.SetIterationTime(samples.back() / 1e6);
    }
    g_bare = percentiles(samples);
    report(state, samples, 0);
}

void BM_BusSendRoundTrip(benchmark::State& state) {
    std::vector<double> samples;
    WParam value = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const LResult result = g_client.bus->sendMessage(g_client.server, BENCH_ECHO, ++value, 0);
        samples.push_back(microsecondsSince(start));
        state.SetIterationTime(samples.back() / 1e6);
        if (result != static_cast<LResult>(value)) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    report(state, samples, g_bare.median);
}

// From the post to the start of the receiving handler, as the receiver sees it on the shared monotonic
// clock. Each post is followed by a sent message, so that posts never queue behind each other.
void BM_BusPostOneWay(benchmark::State& state) {
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        g_client.bus->postMessage(g_client.server, BENCH_STAMP, 0, nanosecondsNow());
        g_client.bus->sendMessage(g_client.server, BENCH_ECHO, 0, 0);
        state.SetIterationTime(microsecondsSince(start) / 1e6);
    }
    const double median = static_cast<double>(g_client.bus->sendMessage(g_client.server, BENCH_STATS, 0, 0)) / 1e3;
    state.counters["median_us"] = median;
    state.counters["p99_us"] = static_cast<double>(g_client.bus->sendMessage(g_client.server, BENCH_STATS, 1, 0)) / 1e3;
    // A bare one-way trip is half the bare round trip.
    state.counters["x_bare_median"] = g_bare.median > 0 ? median / (g_bare.median / 2) : 0;
}

BENCHMARK(BM_BareSocketRoundTrip)->UseManualTime()->Iterations(20000);
BENCHMARK(BM_BusSendRoundTrip)->UseManualTime()->Iterations(20000);
BENCHMARK(BM_BusPostOneWay)->UseManualTime()->Iterations(20000);

pid_t spawnServer(const char* self) {
    char serveArgument[] = "serve";
    char* arguments[] = {const_cast<char*>(self), serveArgument, nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, arguments, environ) == 0 ? pid : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0) {
        return serve(argc, argv);
    }
    // A runtime folder of the run's own, so that the benchmark meets no other program's windows.
    std::string runtime = (std::filesystem::temp_directory_path() / "vexa-bench-XXXXXX").string();
    if (mkdtemp(runtime.data()) == nullptr) {
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return 1;
    }
    const pid_t echo = fork();
    if (echo == 0) {
        close(ends[0]);
        echoBytes(ends[1]);
    }
    close(ends[1]);
    g_client.echoFd = ends[0];
    const pid_t server = spawnServer(argv[0]);

    QCoreApplication application(argc, argv);
    QtLoop loop;
    SocketBus bus(loop);
    g_client.bus = &bus;
    for (int attempt = 0; attempt < 500 && g_client.server == 0; ++attempt) {
        g_client.server = bus.findWindow(std::nullopt, SERVER_TITLE);
        usleep(10000);
    }
    int code = 1;
    if (g_client.server != 0) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        bus.postMessage(g_client.server, WM_CLOSE, 0, 0);
        code = 0;
    } else if (server > 0) {
        kill(server, SIGTERM);
    }
    close(g_client.echoFd);
    waitpid(server, nullptr, 0);
    waitpid(echo, nullptr, 0);
    std::filesystem::remove_all(runtime);
    return code;
}
