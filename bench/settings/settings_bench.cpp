// Save and load of the whole settings image, side by side with the floor: writing one file of the
// image's size safely (temporary file, fsync, rename) and reading it back. The store's benchmarks report
// their time per iteration as a multiple of the floor's ("x_floor").

#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// On the disk the store lives on, not a memory file system, so that fsync costs what it costs there.
const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::current_path() / "bench-settings-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::unique_ptr<vexa::SettingsBlock> randomImage(unsigned seed) {
    auto block = std::make_unique<vexa::SettingsBlock>();
    std::mt19937 random(seed);
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.get());
    for (std::size_t i = 0; i < sizeof(vexa::SettingsBlock); ++i) {
        bytes[i] = static_cast<std::uint8_t>(random());
    }
    return block;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Sums the time of the timed part of each iteration: wall time, which the ratios to the floors use on
// both sides, and this thread's CPU time. On a busy machine a load of a few milliseconds is preempted
// far more often than a read of a fraction of one, which inflates the wall-time ratio; the CPU-time
// ratio shows how much.
class Stopwatch {
public:
    template <typename Body>
    void time(Body body) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuSeconds();
        body();
        m_cpu += threadCpuSeconds() - cpuStart;
        m_wall += std::chrono::duration<double>(Clock::now() - start).count();
    }
    double wall(const benchmark::State& state) const { return m_wall / static_cast<double>(state.iterations()); }
    double cpu(const benchmark::State& state) const { return m_cpu / static_cast<double>(state.iterations()); }

private:
    double m_wall = 0;
    double m_cpu = 0;
};

double g_safeWriteSeconds = 0;
double g_readSeconds = 0;
double g_readCpuSeconds = 0;

template <typename Body>
Stopwatch timeEachIteration(benchmark::State& state, Body body) {
    Stopwatch stopwatch;
    for (auto _ : state) {
        stopwatch.time(body);
    }
    return stopwatch;
}

void writeAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written <= 0) {
            std::abort();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void writeSafely(const vexa::SettingsBlock& image, const std::filesystem::path& file) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    writeAll(descriptor, reinterpret_cast<const std::uint8_t*>(&image), sizeof image);
    ::fsync(descriptor);
    ::close(descriptor);
    std::filesystem::rename(temporary, file);
}

void BM_FloorSafeFileWrite(benchmark::State& state) {
    const auto image = randomImage(1);
    g_safeWriteSeconds = timeEachIteration(state, [&] { writeSafely(*image, workFolder() / "image.bin"); }).wall(state);
}

void BM_FloorFileRead(benchmark::State& state) {
    auto image = randomImage(1);
    const std::filesystem::path file = workFolder() / "image.bin";
    writeSafely(*image, file);
    const Stopwatch stopwatch = timeEachIteration(state, [&] {
        const int descriptor = ::open(file.c_str(), O_RDONLY);
        auto* bytes = reinterpret_cast<char*>(image.get());
        std::size_t done = 0;
        while (done < sizeof(vexa::SettingsBlock)) {
            const ssize_t count = ::read(descriptor, bytes + done, sizeof(vexa::SettingsBlock) - done);
            if (count <= 0) {
                std::abort();
            }
            done += static_cast<std::size_t>(count);
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(image->Profiles[9].KeymapChanged);
    });
    g_readSeconds = stopwatch.wall(state);
    g_readCpuSeconds = stopwatch.cpu(state);
}

std::unique_ptr<vexa::platform::Registry> openStore(const char* name) {
    return vexa::platform::Registry::open(workFolder() / name, vexa::platform::Root::CurrentUser,
                                          vexa::platform::Access::ReadWrite);
}

void reportRatio(benchmark::State& state, double seconds, double floorSeconds) {
    state.counters["x_floor"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
}

// Every value differs from the stored one: two images written in turn.
void BM_SaveSettingsAllChanged(benchmark::State& state) {
    auto store = openStore("all-changed.sqlite3");
    vexa::ProgramSettings settings(*store);
    const std::unique_ptr<vexa::SettingsBlock> images[] = {randomImage(2), randomImage(3)};
    std::size_t turn = 0;
    settings.image() = *images[1];
    settings.SaveSettings();
    Stopwatch stopwatch;
    for (auto _ : state) {
        settings.image() = *images[turn++ % 2];
        stopwatch.time([&] { settings.SaveSettings(); });
    }
    reportRatio(state, stopwatch.wall(state), g_safeWriteSeconds);
}

// The usual save: the image was loaded, then one key's record changed. Such a save adds one page to the
// WAL, which is copied back with two syncs after 256 pages; a fixed count of 600 saves holds two of
// those checkpoints, so that their cost is in the mean.
void BM_SaveSettingsOneKeyChanged(benchmark::State& state) {
    auto store = openStore("one-changed.sqlite3");
    vexa::ProgramSettings settings(*store);
    settings.image() = *randomImage(4);
    settings.SaveSettings();
    std::uint8_t code = 0;
    Stopwatch stopwatch;
    for (auto _ : state) {
        settings.LoadSettings();
        settings.image().Profiles[3].Buttons[1][42].FunctionCode = ++code;
        stopwatch.time([&] { settings.SaveSettings(); });
    }
    reportRatio(state, stopwatch.wall(state), g_safeWriteSeconds);
}

// Loads on their own connection, each after another connection committed `change` (so nothing this
// connection held is still valid).
template <typename Change>
void loadAfterEach(benchmark::State& state, const char* name, Change change) {
    auto writerStore = openStore(name);
    vexa::ProgramSettings writer(*writerStore);
    writer.image() = *randomImage(5);
    writer.SaveSettings();
    auto store = openStore(name);
    vexa::ProgramSettings reader(*store);
    Stopwatch stopwatch;
    for (auto _ : state) {
        change(writer, *writerStore);
        stopwatch.time([&] { reader.LoadSettings(); });
        benchmark::DoNotOptimize(reader.image().Profiles[9].KeymapChanged);
    }
    reportRatio(state, stopwatch.wall(state), g_readSeconds);
    state.counters["cpu_x_floor"] = g_readCpuSeconds > 0 ? stopwatch.cpu(state) / g_readCpuSeconds : 0;
}

// What the other program does after a save notice: a load after one key's record changed.
void BM_LoadSettings(benchmark::State& state) {
    loadAfterEach(state, "load.sqlite3", [](vexa::ProgramSettings& writer, vexa::platform::Registry&) {
        ++writer.image().Profiles[0].Buttons[0][0].FunctionCode;
        writer.SaveSettings();
    });
}

// A load that reads the whole store again, as after a value was deleted.
void BM_LoadSettingsWhole(benchmark::State& state) {
    loadAfterEach(state, "load-whole.sqlite3", [](vexa::ProgramSettings&, vexa::platform::Registry& writer) {
        auto key = writer.openKey("Software\\Ravezidurir\\Setting");
        const auto value = key->value("TrayIcon");
        key->deleteValue("TrayIcon");
        key->writeValue(value->name, value->type, value->data);
    });
}

BENCHMARK(BM_FloorSafeFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettingsAllChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettingsOneKeyChanged)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_FloorFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(workFolder(), ignored);
    return 0;
}
