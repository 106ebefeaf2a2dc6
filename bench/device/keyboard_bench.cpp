// A real keyboard's way through the driver, with a fake keyboard on sockets and the driver's loop in a
// thread of its own. Timed from the moment the driver begins to read a key's events off the keyboard: to
// the moment it has written them to the virtual keyboard (an unmarked key passing through), and to the
// moment Lookout's main window has handled UM_DEVICE_EVENT (a marked key). Side by side: a bare
// read-and-write of the same records through the same kind of descriptors, timed the same way, the
// floor of the pass-through. The e2e counters add the wake-ups around it: from the record written to the
// keyboard to the record read off the virtual keyboard or the word handled.

#include "bench/device/keyboard_bench.h"

#include "driver/driver_core.h"
#include "driver/driver_server.h"
#include "driver/real_keyboard.h"
#include "platform/keyboard/keyboard_fake.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace vexa::bench {

namespace {

const platform::KeyboardInfo KEYBOARD{"/dev/input/event7", "Vexa Keyboard", BUS_USB, 0x1234, 0x5678, "", 83};

// Escape is slot 0 on the default keyboard, the slot LookoutSide marks.
const input_event MARKED_PRESS[2] = {{{}, EV_KEY, KEY_ESC, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
const input_event MARKED_RELEASE[2] = {{{}, EV_KEY, KEY_ESC, 0}, {{}, EV_SYN, SYN_REPORT, 0}};
const input_event UNMARKED_PRESS[2] = {{{}, EV_KEY, KEY_S, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
const input_event UNMARKED_RELEASE[2] = {{{}, EV_KEY, KEY_S, 0}, {{}, EV_SYN, SYN_REPORT, 0}};

Clock::rep ticks() {
    return Clock::now().time_since_epoch().count();
}

double microseconds(Clock::rep from, Clock::rep to) {
    return std::chrono::duration<double, std::micro>(Clock::duration(to - from)).count();
}

// When the reading of the last key's events began, and when the last write of events ended, as the
// thread that reads and writes stamps them.
struct Stamps {
    std::atomic<Clock::rep> readStart = 0;
    std::atomic<Clock::rep> written = 0;

    // Waits for the write after `previous` to be stamped: the reader of its records can be woken before
    // the writer has stamped it.
    Clock::rep writtenAfter(Clock::rep previous) const {
        Clock::rep stamp = written.load();
        for (int spin = 0; stamp == previous && spin < 10000000; ++spin) {
            stamp = written.load();
        }
        return stamp;
    }
};

class TimedSource final : public platform::InputEventSource {
public:
    TimedSource(std::unique_ptr<platform::InputEventSource> source, Stamps& stamps)
        : m_source(std::move(source)), m_stamps(stamps) {}
    int descriptor() const override { return m_source->descriptor(); }
    bool read(std::vector<input_event>& events) override {
        const Clock::rep start = ticks();
        const std::size_t before = events.size();
        const bool present = m_source->read(events);
        if (events.size() > before) {
            m_stamps.readStart = start;
        }
        return present;
    }
    bool anyKeyDown() const override { return m_source->anyKeyDown(); }
    bool grab() override { return m_source->grab(); }
    void ungrab() override { m_source->ungrab(); }
    void setLight(std::uint16_t light, std::int32_t value) override { m_source->setLight(light, value); }

private:
    std::unique_ptr<platform::InputEventSource> m_source;
    Stamps& m_stamps;
};

class TimedSink final : public platform::InputEventSink {
public:
    TimedSink(std::unique_ptr<platform::InputEventSink> sink, Stamps& stamps)
        : m_sink(std::move(sink)), m_stamps(stamps) {}
    int descriptor() const override { return m_sink->descriptor(); }
    bool write(std::span<const input_event> events) override {
        const bool written = m_sink->write(events);
        m_stamps.written = ticks();
        return written;
    }
    void readBack(std::vector<input_event>& events) override { m_sink->readBack(events); }

private:
    std::unique_ptr<platform::InputEventSink> m_sink;
    Stamps& m_stamps;
};

// The fake keyboards, with the driver's reads and writes stamped.
class TimedProvider final : public platform::KeyboardProvider {
public:
    explicit TimedProvider(platform::FakeKeyboardProvider& keyboards) : m_keyboards(keyboards) {}
    std::vector<platform::KeyboardInfo> keyboards() override { return m_keyboards.keyboards(); }
    std::optional<platform::KeyboardAttachment> attach(const platform::KeyboardInfo& keyboard,
                                                       std::string& problem) override {
        std::optional<platform::KeyboardAttachment> taken = m_keyboards.attach(keyboard, problem);
        if (taken) {
            taken->source = std::make_unique<TimedSource>(std::move(taken->source), stamps);
            taken->sink = std::make_unique<TimedSink>(std::move(taken->sink), stamps);
        }
        return taken;
    }
    std::vector<int> watchDescriptors() const override { return m_keyboards.watchDescriptors(); }
    bool keyboardsChanged(int descriptor) override { return m_keyboards.keyboardsChanged(descriptor); }

    Stamps stamps;

private:
    platform::FakeKeyboardProvider& m_keyboards;
};

// Reads `count` records from `fd`; false when they do not all come within the time limit.
bool readRecords(int fd, std::size_t count) {
    char buffer[sizeof(input_event) * 8];
    std::size_t wanted = count * sizeof(input_event);
    while (wanted > 0) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(EVENT_TIMEOUT_MS)) != 1) {
            return false;
        }
        const ssize_t length = recv(fd, buffer, std::min(sizeof(buffer), wanted), MSG_DONTWAIT);
        if (length == 0) {
            return false;
        }
        wanted -= length > 0 ? static_cast<std::size_t>(length) : 0;
    }
    return true;
}

void drain(int fd) {
    char buffer[4096];
    while (recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0) {
    }
}

// The driver, serving the device with the fake keyboard taken, in a thread of this process. It ends as the
// driver does, on SIGTERM (to its thread alone).
class InProcessDriver {
public:
    InProcessDriver() {
        std::promise<bool> taken;
        std::future<bool> result = taken.get_future();
        m_thread = std::thread([this, &taken] { serve(taken); });
        m_ready = result.get();
        std::optional<platform::FakeKeyboardEnds> ends = m_keyboards.takeEnds(KEYBOARD.path);
        m_ready = m_ready && ends.has_value();
        if (ends) {
            m_ends = std::move(*ends);
        }
    }
    ~InProcessDriver() {
        if (m_serving) {
            pthread_kill(m_thread.native_handle(), SIGTERM);
        }
        m_thread.join();
    }
    InProcessDriver(const InProcessDriver&) = delete;
    InProcessDriver& operator=(const InProcessDriver&) = delete;

    bool ready() const { return m_ready; }
    platform::FakeKeyboardEnds& keyboard() { return m_ends; }
    const Stamps& stamps() const { return m_provider.stamps; }

private:
    void serve(std::promise<bool>& taken) {
        const auto quiet = [](const std::string&) {};
        driver::DriverCore core(quiet);
        driver::DriverServer server(core);
        std::string error;
        // Once started, the server takes SIGTERM through its own descriptor.
        m_serving = server.start(error);
        if (!m_serving) {
            taken.set_value(false);
            return;
        }
        m_keyboards.plug(KEYBOARD);
        driver::RealKeyboard keyboard(
            core, m_provider, driver::KeyboardChoice::ours(), [] { return 0u; }, quiet);
        server.serveAlso(keyboard);
        taken.set_value(keyboard.take());
        server.run();
    }

    platform::FakeKeyboardProvider m_keyboards;
    TimedProvider m_provider{m_keyboards};
    platform::FakeKeyboardEnds m_ends;
    std::atomic<bool> m_serving = false;
    bool m_ready = false;
    std::thread m_thread;
};

// The floor: a thread that reads what comes in on one socket and writes it out on another, nothing more,
// stamped as the driver's reads and writes are.
class Echo {
public:
    Echo() : m_stop(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        auto [feed, in] = platform::makeChannel();
        auto [out, tap] = platform::makeChannel();
        m_feed = std::move(feed);
        m_in = std::move(in);
        m_out = std::move(out);
        m_tap = std::move(tap);
        m_thread = std::thread([this] { run(); });
    }
    ~Echo() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_stop.get(), &one, sizeof(one));
        m_thread.join();
    }
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;

    int feed() const { return m_feed.get(); }
    int tap() const { return m_tap.get(); }
    const Stamps& stamps() const { return m_stamps; }

private:
    void run() {
        char buffer[4096];
        for (;;) {
            pollfd entries[2] = {{m_in.get(), POLLIN, 0}, {m_stop.get(), POLLIN, 0}};
            if (poll(entries, 2, -1) < 0 || entries[1].revents != 0) {
                return;
            }
            const Clock::rep start = ticks();
            const ssize_t length = recv(m_in.get(), buffer, sizeof(buffer), MSG_DONTWAIT);
            if (length > 0) {
                m_stamps.readStart = start;
                send(m_out.get(), buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL);
                m_stamps.written = ticks();
            }
        }
    }

    Stamps m_stamps;
    platform::OwnedFd m_stop;
    platform::OwnedFd m_feed;
    platform::OwnedFd m_in;
    platform::OwnedFd m_out;
    platform::OwnedFd m_tap;
    std::thread m_thread;
};

void reportEndToEnd(benchmark::State& state, std::vector<double> endToEnd) {
    const Percentiles measured = percentiles(std::move(endToEnd));
    state.counters["e2e_median_us"] = measured.median;
    state.counters["e2e_p99_us"] = measured.p99;
}

// A key is pressed again, at most this many times, until its stamps make a sample.
constexpr int MOST_ATTEMPTS = 10;

// The time from the reading of a key's events to `end`, when the read stamp is this key's: taken after
// `previous` (the end of the key before, as the same clock gave it) and not after `end`. A stamp that was
// not yet written back, or is still the earlier key's, makes no sample, never a negative or stray time.
std::optional<double> sampleOf(Clock::rep previous, Clock::rep readStart, Clock::rep end) {
    if (readStart == 0 || readStart <= previous || end < readStart) {
        return std::nullopt;
    }
    return microseconds(readStart, end);
}

// Takes a sample for the iteration with `press`, which presses and releases a key once and gives its
// sample; the presses whose stamps made none are dropped and counted.
bool takeSample(benchmark::State& state, std::vector<double>& latencies, int& dropped,
                const std::function<std::optional<std::optional<double>>()>& press) {
    for (int attempt = 0; attempt < MOST_ATTEMPTS; ++attempt) {
        const std::optional<std::optional<double>> pressed = press();
        if (!pressed) {
            return false;
        }
        if (*pressed) {
            latencies.push_back(**pressed);
            state.SetIterationTime(**pressed / 1e6);
            return true;
        }
        ++dropped;
    }
    state.SkipWithError("no key press gave both of its stamps");
    return false;
}

void reportDropped(benchmark::State& state, int dropped) {
    state.counters["dropped"] = dropped;
}

// Times a key press from its reading at `in` to its writing at `out`; the release is not timed.
void timePressesThrough(benchmark::State& state, int in, int out, const Stamps& stamps, Percentiles& measured) {
    std::vector<double> latencies;
    std::vector<double> endToEnd;
    int dropped = 0;
    Clock::rep written = stamps.written;
    const auto press = [&]() -> std::optional<std::optional<double>> {
        const Clock::rep start = ticks();
        if (!platform::writeRecords(in, UNMARKED_PRESS) || !readRecords(out, 2)) {
            state.SkipWithError("a key press did not come through");
            return std::nullopt;
        }
        endToEnd.push_back(microseconds(start, ticks()));
        const Clock::rep previous = written;
        written = stamps.writtenAfter(written);
        const std::optional<double> sample = sampleOf(previous, stamps.readStart, written);
        if (!platform::writeRecords(in, UNMARKED_RELEASE) || !readRecords(out, 2)) {
            state.SkipWithError("a key release did not come through");
            return std::nullopt;
        }
        written = stamps.writtenAfter(written);
        return sample;
    };
    for (auto _ : state) {
        if (!takeSample(state, latencies, dropped, press)) {
            return;
        }
    }
    measured = percentiles(std::move(latencies));
    reportPercentiles(state, measured);
    reportEndToEnd(state, std::move(endToEnd));
    reportDropped(state, dropped);
}

Percentiles g_bare;

void bareReadWrite(benchmark::State& state) {
    Echo echo;
    timePressesThrough(state, echo.feed(), echo.tap(), echo.stamps(), g_bare);
}

void keyboardPassThrough(benchmark::State& state) {
    InProcessDriver driver;
    if (!driver.ready()) {
        state.SkipWithError("the driver did not take the fake keyboard");
        return;
    }
    Percentiles measured;
    timePressesThrough(state, driver.keyboard().keys.get(), driver.keyboard().sent.get(), driver.stamps(), measured);
    state.counters["bare_median_us"] = g_bare.median;
    state.counters["bare_p99_us"] = g_bare.p99;
    state.counters["x_bare_median"] = g_bare.median > 0 ? measured.median / g_bare.median : 0;
}

void markedKeyToWindow(benchmark::State& state, Context& context) {
    InProcessDriver driver;
    if (!driver.ready()) {
        state.SkipWithError("the driver did not take the fake keyboard");
        return;
    }
    LookoutSide lookout(context);
    if (!lookout.open()) {
        state.SkipWithError("Lookout's driver link did not open the device");
        return;
    }
    const int keys = driver.keyboard().keys.get();
    std::vector<double> latencies;
    std::vector<double> endToEnd;
    int dropped = 0;
    std::size_t expected = 0;
    Clock::rep released = 0;
    const auto press = [&]() -> std::optional<std::optional<double>> {
        const Clock::rep start = ticks();
        if (!platform::writeRecords(keys, MARKED_PRESS) || !lookout.window.waitFor(++expected, EVENT_TIMEOUT_MS)) {
            state.SkipWithError("a marked key press did not reach the window");
            return std::nullopt;
        }
        const Clock::rep handled = lookout.window.lastHandled().time_since_epoch().count();
        endToEnd.push_back(microseconds(start, handled));
        const std::optional<double> sample = sampleOf(released, driver.stamps().readStart, handled);
        if (!platform::writeRecords(keys, MARKED_RELEASE) || !lookout.window.waitFor(++expected, EVENT_TIMEOUT_MS)) {
            state.SkipWithError("a marked key release did not reach the window");
            return std::nullopt;
        }
        released = lookout.window.lastHandled().time_since_epoch().count();
        // The reports around the held-back key still go to the virtual keyboard.
        drain(driver.keyboard().sent.get());
        return sample;
    };
    for (auto _ : state) {
        if (!takeSample(state, latencies, dropped, press)) {
            return;
        }
    }
    reportPercentiles(state, percentiles(std::move(latencies)));
    reportEndToEnd(state, std::move(endToEnd));
    reportDropped(state, dropped);
}

} // namespace

void registerKeyboardBenchmarks(Context& context, int iterations) {
    benchmark::RegisterBenchmark("BM_BareReadWrite", bareReadWrite)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_KeyboardPassThrough", keyboardPassThrough)
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MarkedKeyToWindow",
                                 [&context](benchmark::State& state) { markedKeyToWindow(state, context); })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace vexa::bench
