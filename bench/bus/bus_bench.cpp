// Latency of the bus between two processes, side by side with the floor: a bare Unix-socket ping-pong
// between two processes in the same run. The counters give each median and 99th percentile in
// microseconds and the bus's medians as multiples of the bare socket's (the one-way post's of half the
// bare round trip).

#include "bench/support/bus_latency.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    if (const std::optional<int> code = vexa::bench::BusLatency::serveIfPeer(argc, argv)) {
        return *code;
    }
    vexa::bench::PrivateRuntime runtime;
    QCoreApplication application(argc, argv);
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    vexa::bench::BusLatency latency(bus);
    if (!runtime.valid() || !latency.ready()) {
        return 1;
    }
    latency.registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
