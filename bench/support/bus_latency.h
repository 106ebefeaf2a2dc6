#pragma once

// The bus's latency between two processes, side by side with its floor: a bare Unix-socket ping-pong
// between two processes in the same run. Shared by the benchmarks that compare a path of their own with
// the bus. A benchmark program using it is started once more as the bus's peer ("serve").

#include "platform/bus/bus.h"

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace vexa::bench {

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> samples);
// Counters median_us and p99_us, from samples in microseconds.
void reportPercentiles(benchmark::State& state, const Percentiles& microseconds);

// A runtime folder of the run's own (XDG_RUNTIME_DIR), so that a benchmark meets no other program's
// windows or devices. Make it before anything that reads the folder.
class PrivateRuntime {
public:
    PrivateRuntime();
    ~PrivateRuntime();
    PrivateRuntime(const PrivateRuntime&) = delete;
    PrivateRuntime& operator=(const PrivateRuntime&) = delete;
    bool valid() const { return !m_path.empty(); }

private:
    std::filesystem::path m_path;
};

class BusLatency {
public:
    // In the peer process: serves its window until closed and returns the exit code. Nothing in the
    // benchmark itself.
    static std::optional<int> serveIfPeer(int argc, char** argv);

    // Starts the echo process and the peer, and finds the peer's window through `bus`, which belongs to
    // this (the main) thread.
    explicit BusLatency(platform::Bus& bus);
    ~BusLatency();
    BusLatency(const BusLatency&) = delete;
    BusLatency& operator=(const BusLatency&) = delete;
    bool ready() const { return m_server != 0; }

    // BM_BareSocketRoundTrip, BM_BusSendRoundTrip and BM_BusPostOneWay, in this order (the ratios to the
    // floor need the floor first).
    void registerBenchmarks();

    // The post's one-way latency of the last run, in microseconds.
    const Percentiles& postOneWay() const { return m_post; }

private:
    void bareRoundTrip(benchmark::State& state);
    void sendRoundTrip(benchmark::State& state);
    void postOneWay(benchmark::State& state);

    platform::Bus& m_bus;
    int m_echoFd = -1;
    pid_t m_echo = -1;
    pid_t m_serverPid = -1;
    platform::WindowHandle m_server = 0;
    Percentiles m_bare;
    Percentiles m_post;
};

} // namespace vexa::bench
