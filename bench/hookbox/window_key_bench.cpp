// A key event handed to the capturing window, to UM_HOOK_KEY handled by it through HookBox.so: the way
// taken where no X display can be reached. The floor: a bare posted event to the same window, handled.

#include "bench/hookbox/hook_key_bench.h"
#include "workbench/controls/window_message.h"
#include "workbench/editors/hook_library.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include <X11/keysym.h>

#include <cstdlib>
#include <string>

namespace vexa::bench {
namespace {

std::optional<double> g_floorMedian;

void BM_BarePostedEvent(benchmark::State& state) {
    Receiver window;
    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&window);
        samples.push_back(microsecondsSince(start));
    }
    report(state, samples, g_floorMedian, true);
}
BENCHMARK(BM_BarePostedEvent);

// The capturing window's own keys: the way taken where no X display can be reached.
void BM_WindowKeyToHookKey(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const std::optional<std::string> saved = display != nullptr ? std::optional<std::string>(display) : std::nullopt;
    unsetenv("DISPLAY");
    HookLibrary library(HOOKBOX_PATH);
    Receiver window;
    window.show();
    library.installhook(windowHandle(&window));
    library.SetHookStatus(1);
    if (saved) {
        setenv("DISPLAY", saved->c_str(), 1);
    }

    std::vector<double> samples;
    bool down = false;
    for (auto _ : state) {
        down = !down;
        const Clock::time_point start = Clock::now();
        QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, KC_LEFTSHIFT,
                      XK_Shift_L, 0);
        QCoreApplication::sendEvent(window.windowHandle(), &key);
        QCoreApplication::sendPostedEvents(&window);
        samples.push_back(microsecondsSince(start));
    }
    library.SetHookStatus(0);
    library.removehook();
    report(state, samples, g_floorMedian, false);
}
BENCHMARK(BM_WindowKeyToHookKey);

} // namespace
} // namespace vexa::bench
