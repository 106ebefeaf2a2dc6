// The macro editor's two hot paths, each to be well under one frame (16 ms) at the median: rebuilding the
// event list of a full macro (256 events) and a key typed while recording, from UM_HOOK_KEY reaching the
// panel to its line painted in the list. Counters: median_us, p99_us and frame_share (median over 16 ms).

#include "bench/support/bus_latency.h"
#include "common/messages/program_messages.h"
#include "hookbox/hook_box.h"
#include "hookbox/posted_message.h"
#include "platform/bus/messages.h"
#include "workbench/controls/list_box_ex.h"
#include "workbench/controls/window_message.h"
#include "workbench/editors/macro_set_dlg.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace vexa::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double FRAME_US = 16000.0;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double>& samples) {
    const Percentiles measured = percentiles(std::move(samples));
    reportPercentiles(state, measured);
    state.counters["frame_share"] = measured.median / FRAME_US;
}

QString noText(const QString&, const QString&) {
    return {};
}

// Letters pressed and released with pauses between them, as a recording with pauses leaves them.
ButtonRecord fullMacro() {
    ButtonRecord record{};
    record.RecordDelays = 1;
    record.EventCount = MACRO_MAX_EVENTS;
    for (int i = 0; i < MACRO_MAX_EVENTS; ++i) {
        const int key = i / 2;
        record.Events[i] =
            i % 2 == 1 ? MacroEvent{DELAY_KEY, static_cast<std::uint8_t>(1 + key % 40)}
                       : MacroEvent{static_cast<std::uint8_t>('A' + key % 26), static_cast<std::uint8_t>(key % 2)};
    }
    return record;
}

void BM_MacroListRebuild256(benchmark::State& state) {
    CMacroSetDlg dialog(nullptr, {}, noText);
    dialog.show();
    const ButtonRecord record = fullMacro();
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        dialog.Load(record);
        dialog.eventList()->repaint();
        samples.push_back(microsecondsSince(start));
    }
    if (dialog.eventList()->count() != MACRO_MAX_EVENTS) {
        state.SkipWithError("the list does not show the whole macro");
    }
    report(state, samples);
}
BENCHMARK(BM_MacroListRebuild256);

void BM_HookKeyToListLine(benchmark::State& state) {
    CMacroSetDlg dialog(nullptr, {}, noText);
    ButtonRecord record{};
    record.RecordDelays = 1;
    dialog.Load(record);
    dialog.show();
    auto* recordButton = dialog.findChild<QWidget*>(QStringLiteral("record"));
    const WindowMessage clickRecord{WM_COMMAND, 0, windowHandle(recordButton)};
    dialog.windowMessage(recordButton, clickRecord);
    std::vector<double> samples;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Each key adds a pause and its own line; a new recording starts before the macro is full.
        if (dialog.editing().count() >= MACRO_MAX_EVENTS - 2) {
            dialog.windowMessage(recordButton, clickRecord);
        }
        const platform::LParam flags = (n % 2) != 0 ? hookbox::HOOK_KEY_UP : 0;
        const platform::WParam code = 'A' + (n / 2) % 26;
        ++n;
        const Clock::time_point start = Clock::now();
        QCoreApplication::postEvent(&dialog, new PostedMessageEvent(UM_HOOK_KEY, code, flags));
        QCoreApplication::sendPostedEvents(&dialog);
        dialog.eventList()->repaint();
        samples.push_back(microsecondsSince(start));
    }
    if (dialog.editing().count() == 0) {
        state.SkipWithError("nothing was recorded");
    }
    report(state, samples);
}
BENCHMARK(BM_HookKeyToListLine);

} // namespace
} // namespace vexa::bench
