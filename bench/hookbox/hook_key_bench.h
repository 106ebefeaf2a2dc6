#pragma once

// What the key-capture benchmarks share: the capturing window, the clock and the report beside a floor.

#include "bench/support/bus_latency.h"
#include "hookbox/posted_message.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <vector>

namespace vexa::bench {

using Clock = std::chrono::steady_clock;

inline constexpr int WAIT_MS = 5000;
// The X keycode of the left Shift key, which types nothing wherever the focus is.
inline constexpr unsigned KC_LEFTSHIFT = 50;

// The capturing window: counts the keystrokes handed to it.
class Receiver : public QWidget {
public:
    int keys = 0;

protected:
    void customEvent(QEvent* event) override {
        if (const PostedMessageEvent* posted = postedMessage(event)) {
            keys += posted->message() == platform::UM_HOOK_KEY ? 1 : 0;
        } else if (event->type() == QEvent::User) {
            ++keys;
        }
    }
};

inline double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Counters median_us and p99_us. A floor keeps its median in `floor`; any other benchmark is compared with
// the floor measured before it in the same run (x_floor_median).
inline void report(benchmark::State& state, std::vector<double>& samples, std::optional<double>& floor, bool isFloor) {
    const Percentiles measured = percentiles(std::move(samples));
    reportPercentiles(state, measured);
    if (isFloor) {
        floor = measured.median;
    } else if (floor.has_value() && *floor > 0) {
        state.counters["x_floor_median"] = measured.median / *floor;
    }
}

} // namespace vexa::bench
