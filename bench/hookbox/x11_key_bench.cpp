// A key typed with XTest on the X display that DISPLAY names, to UM_HOOK_KEY handled by the capturing
// window through HookBox.so, beside the floor: the same key as a bare raw key event read by a plain Xlib
// client that selects it on the root window.

#include "bench/hookbox/hook_key_bench.h"
#include "workbench/controls/window_message.h"
#include "workbench/editors/hook_library.h"

#include <QCoreApplication>
#include <QTimer>

#include <poll.h>
// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <array>

namespace vexa::bench {
namespace {

std::optional<double> g_floorMedian;

// Shift typed on the display, pressed and released in turn: it types nothing wherever the focus is. One
// connection for the whole run: an X server without clients resets itself and refuses connections
// meanwhile (Xvfb does), which would fail the next benchmark.
class Typist {
public:
    static Typist& instance() {
        static Typist typist;
        return typist;
    }
    ~Typist() {
        if (m_display != nullptr) {
            XTestFakeKeyEvent(m_display, KC_LEFTSHIFT, False, CurrentTime);
            XCloseDisplay(m_display);
        }
    }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;
    bool ready() const { return m_display != nullptr; }

    void type() {
        m_down = !m_down;
        XTestFakeKeyEvent(m_display, KC_LEFTSHIFT, m_down ? True : False, CurrentTime);
        XFlush(m_display);
    }

private:
    Typist() : m_display(XOpenDisplay(nullptr)) {}

    Display* m_display;
    bool m_down = false;
};

void BM_BareRawKeyEvent(benchmark::State& state) {
    Typist& typist = Typist::instance();
    Display* listener = XOpenDisplay(nullptr);
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!typist.ready() || listener == nullptr ||
        !XQueryExtension(listener, "XInputExtension", &opcode, &firstEvent, &firstError)) {
        state.SkipWithError("no X display with XInput (DISPLAY)");
        if (listener != nullptr) {
            XCloseDisplay(listener);
        }
        return;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
    XISetMask(mask.data(), XI_RawKeyPress);
    XISetMask(mask.data(), XI_RawKeyRelease);
    XIEventMask eventMask{XIAllMasterDevices, static_cast<int>(mask.size()), mask.data()};
    XISelectEvents(listener, DefaultRootWindow(listener), &eventMask, 1);
    XSync(listener, False);

    std::vector<double> samples;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        typist.type();
        bool seen = false;
        while (!seen) {
            while (!seen && XPending(listener) > 0) {
                XEvent event;
                XNextEvent(listener, &event);
                seen = event.xcookie.type == GenericEvent && event.xcookie.extension == opcode;
            }
            pollfd connection{ConnectionNumber(listener), POLLIN, 0};
            if (!seen && poll(&connection, 1, WAIT_MS) != 1) {
                state.SkipWithError("the raw key event did not come");
                break;
            }
        }
        samples.push_back(microsecondsSince(start));
    }
    XCloseDisplay(listener);
    report(state, samples, g_floorMedian, true);
}
BENCHMARK(BM_BareRawKeyEvent);

void BM_XTestKeyToHookKey(benchmark::State& state) {
    Typist& typist = Typist::instance();
    if (!typist.ready()) {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    HookLibrary library(HOOKBOX_PATH);
    Receiver window;
    library.installhook(windowHandle(&window));
    library.SetHookStatus(1);

    // Wakes the loop now and then, so that a key that never comes ends the wait.
    QTimer tick;
    tick.start(100);
    std::vector<double> samples;
    for (auto _ : state) {
        const int before = window.keys;
        const Clock::time_point start = Clock::now();
        typist.type();
        while (window.keys == before && microsecondsSince(start) < WAIT_MS * 1000.0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        samples.push_back(microsecondsSince(start));
    }
    library.SetHookStatus(0);
    library.removehook();
    report(state, samples, g_floorMedian, false);
}
BENCHMARK(BM_XTestKeyToHookKey);

} // namespace
} // namespace vexa::bench
