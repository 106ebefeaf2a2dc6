#include "lookout/profile_switching.h"
#include "platform/bus/bus_local.h"
#include "platform/desktop/desktop_fake.h"
#include "platform/device/device_fake.h"
#include "platform/loop/loop_virtual.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace vexa;
using namespace vexa::platform;

constexpr int PROCESS_COUNT = 500;

class CountingSwitcher : public ProfileSwitcher {
public:
    void SwitchProfile(std::int32_t, std::int32_t, std::uint32_t) override { ++switches; }
    int switches = 0;
};

class NoKeys : public KeyDownload {
public:
    void SendButtonSetting(int) override {}
};

// 500 processes, the foreground one last; every profile bound to a program, the foreground one to the last
// profile, which is already active: the tick does the whole search and switches nothing.
struct Scene {
    Scene() {
        std::vector<ProcessEntry> processes;
        for (int index = 0; index < PROCESS_COUNT; ++index) {
            processes.push_back({static_cast<ProcessId>(1000 + index), "process-" + std::to_string(index) + ".exe"});
        }
        desktop.setProcesses(processes);
        desktop.setForegroundWindow(ForegroundWindow{1, processes.back().processId});
        for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
            const std::string exe =
                profile == PROFILE_COUNT - 1 ? processes.back().exeFile : "bound-" + std::to_string(profile) + ".exe";
            std::copy(exe.begin(), exe.end(), settings->Profiles[profile].Exe);
            settings->Profiles[profile].AutoSwitch = 1;
        }
        settings->ProfileCurrent = PROFILE_COUNT - 1;
    }

    std::unique_ptr<SettingsBlock> settings = std::make_unique<SettingsBlock>();
    FakeDesktop desktop;
    FakeDeviceProvider devices;
    VirtualLoop loop;
    LocalBus bus{loop};
    CUSBDriver driver{bus, devices};
    CountingSwitcher switcher;
    NoKeys keys;
};

void BM_CheckAutoSwitch500Processes(benchmark::State& state) {
    Scene scene;
    ProfileSwitchingService service(*scene.settings, scene.desktop, scene.switcher, scene.keys, scene.driver,
                                    scene.loop, [] { return MainWindowRef{}; });
    for (auto _ : state) {
        service.CheckAutoSwitch();
    }
    state.counters["goal_ms"] = 2.0;
    state.counters["switches"] = scene.switcher.switches;
}
BENCHMARK(BM_CheckAutoSwitch500Processes)->Unit(benchmark::kMicrosecond);

// The floor: only finding the foreground process's name in the same list.
void BM_ForegroundNameOnly(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.desktop.executableName(scene.desktop.foregroundWindow()->processId));
    }
}
BENCHMARK(BM_ForegroundNameOnly)->Unit(benchmark::kMicrosecond);

// The peer: the whole snapshot taken and walked for the foreground process, as a tick would without the
// single-process lookup.
void BM_WholeSnapshotWalk(benchmark::State& state) {
    Scene scene;
    const ProcessId foreground = scene.desktop.foregroundWindow()->processId;
    for (auto _ : state) {
        for (const ProcessEntry& entry : scene.desktop.processSnapshot()) {
            if (entry.processId == foreground) {
                benchmark::DoNotOptimize(autoSwitchTarget(*scene.settings, entry.exeFile));
                break;
            }
        }
    }
}
BENCHMARK(BM_WholeSnapshotWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
