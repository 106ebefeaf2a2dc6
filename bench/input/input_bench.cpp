// Cost of one injected key event through each adapter, beside the floor of handing a finished line to
// a sink. XTest runs only where DISPLAY names a reachable X server.

#include "platform/input/input.h"
#include "platform/keys/virtual_keys.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace vexa::platform;

void BM_SinkFloor(benchmark::State& state) {
    std::size_t total = 0;
    const LineSink sink = [&total](const std::string& line) { total += line.size(); };
    const std::string line = "1050 key 0xA0 0x2A 0";
    for (auto _ : state) {
        sink(line);
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_SinkFloor);

void BM_RecorderKeyEvent(benchmark::State& state) {
    std::size_t total = 0;
    std::int64_t now = 0;
    auto recorder =
        createInputRecorder([&now] { return now++; }, [&total](const std::string& line) { total += line.size(); });
    for (auto _ : state) {
        recorder->keyEvent(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP, 0);
    }
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_RecorderKeyEvent);

void BM_RecordFileKeyEvent(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "bench_input_record.log";
    std::int64_t now = 0;
    {
        const InputChoice choice = createInput(
            {"record:" + path.string(), "", ""}, [&now] { return now++; }, [](const std::string&) {});
        for (auto _ : state) {
            choice.input->keyEvent(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP, 0);
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordFileKeyEvent);

// A press and release of Shift, which types nothing wherever the focus is.
void BM_XTestKeyEvent(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    auto input = createXTestInput(display == nullptr ? "" : display);
    if (!input) {
        state.SkipWithError("no X display with XTest");
        return;
    }
    std::uint32_t flags = 0;
    for (auto _ : state) {
        input->keyEvent(VK_LSHIFT, 0x2A, flags, 0);
        flags ^= KEYEVENTF_KEYUP;
    }
    if (flags != 0) {
        input->keyEvent(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP, 0);
    }
}
BENCHMARK(BM_XTestKeyEvent);

} // namespace

BENCHMARK_MAIN();
