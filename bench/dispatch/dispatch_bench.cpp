// Time from the handling of UM_DEVICE_EVENT by Lookout's main window to the first injected event, for a
// key assigned SINGLEKEY, beside the floor of the injection call alone. The waits the function requires
// pass on a virtual clock and cost nothing here. Goal: median under 50 us.

#include "bench/support/bus_latency.h"
#include "bench/support/dispatcher_surroundings.h"
#include "common/settings/function_catalogue.h"
#include "lookout/function_dispatcher.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_local.h"
#include "platform/loop/loop_virtual.h"
#include "platform/registry/registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace vexa;
using namespace vexa::platform;
using Clock = std::chrono::steady_clock;

// Notes when the first event of a function arrives.
class FirstEventInput : public Input {
public:
    // Stamps only the first key event after reset(); later ones leave the time as it is. The clock
    // is read here, inside the injection call, so the caller's work after it is not counted.
    bool keyEvent(std::uint8_t, std::uint8_t, std::uint32_t, std::uintptr_t) override {
        if (!m_seen) {
            m_seen = true;
            m_first = Clock::now();
        }
        return true;
    }
    bool mouseEvent(std::uint32_t, std::int32_t, std::uintptr_t) override { return true; }

    // Lowers the flag but keeps the old time: first() means something only once a key event has
    // come since the last reset().
    void reset() { m_seen = false; }
    Clock::time_point first() const { return m_first; }

private:
    bool m_seen = false;
    Clock::time_point m_first;
};

// The main window as Lookout's shell has it: the driver's word goes to the dispatcher.
class NoDesktopPlayers : public DesktopPlayers {
public:
    bool command(MediaAction, std::string_view) override { return false; }
    bool raise(std::string_view) override { return false; }
    std::optional<std::string> desktopEntry(std::string_view) const override { return std::nullopt; }
    std::vector<DesktopPlayer> running() const override { return {}; }
};

// The main window as Lookout's shell has it: the driver's word goes to the dispatcher.
class MainWindow : public MessageTarget {
public:
    explicit MainWindow(CFunctionDispatcher& dispatcher) : m_dispatcher(dispatcher) {}
    // Calls the dispatcher directly while the message is handled, so the time to the first
    // injected event holds no queueing.
    LResult handleMessage(std::uint32_t message, WParam wParam, LParam) override {
        if (message == UM_DEVICE_EVENT) {
            m_dispatcher.ProcessMouseEvent(static_cast<std::uint32_t>(wParam));
        }
        return 0;
    }

private:
    CFunctionDispatcher& m_dispatcher;
};

void BM_DeviceEventToFirstInjectedEvent(benchmark::State& state) {
    VirtualLoop loop;
    LocalBus bus(loop);
    FirstEventInput input;
    bench::NoForeground foreground;
    bench::Elsewhere elsewhere;
    const auto machine = Registry::openInMemory();
    const auto user = Registry::openInMemory();
    const auto settings = std::make_unique<SettingsBlock>();
    ButtonRecord& record = activeRecord(*settings, 29);
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    record.Events[0] = {'A', 0};
    const StopRequest stop(loop);
    NoDesktopPlayers players;
    const std::string noChoice;
    MainWindow* windowPointer = nullptr;
    MainWindowTimers timers(loop, [&windowPointer] { return windowPointer; });
    CFunctionDispatcher dispatcher(FunctionEnvironment{input, loop, elsewhere, bus, RegistryRoots{*machine, *user},
                                                       foreground, timers, elsewhere, elsewhere, elsewhere, *settings,
                                                       6, stop, players, noChoice});
    MainWindow window(dispatcher);
    windowPointer = &window;

    std::vector<double> microseconds;
    for (auto _ : state) {
        input.reset();
        const Clock::time_point start = Clock::now();
        window.handleMessage(UM_DEVICE_EVENT, 84, 0);
        const double elapsed = std::chrono::duration<double, std::micro>(input.first() - start).count();
        state.SetIterationTime(elapsed / 1e6);
        microseconds.push_back(elapsed);
    }
    bench::reportPercentiles(state, bench::percentiles(std::move(microseconds)));
    state.counters["goal_median_us"] = 50;
}
BENCHMARK(BM_DeviceEventToFirstInjectedEvent)->UseManualTime();

// The floor: the injection call on its own, timed the same way.
void BM_InjectionCallFloor(benchmark::State& state) {
    FirstEventInput input;
    std::vector<double> microseconds;
    for (auto _ : state) {
        input.reset();
        const Clock::time_point start = Clock::now();
        input.keyEvent('A', 0x1E, 0, 0);
        const double elapsed = std::chrono::duration<double, std::micro>(input.first() - start).count();
        state.SetIterationTime(elapsed / 1e6);
        microseconds.push_back(elapsed);
    }
    bench::reportPercentiles(state, bench::percentiles(std::move(microseconds)));
    state.counters["goal_median_us"] = 50;
}
BENCHMARK(BM_InjectionCallFloor)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
