/*
 * Surrounds a CFunctionDispatcher with recorders, in-memory registries and a loop whose clock the
 * tests advance. What the dispatcher does to this surroundings ends up in `lines` as a time
 * followed by the call. Driver events are posted over the bus to the main window, return through
 * handleMessage and are passed to the dispatcher there; its macro timers take the same way. play()
 * runs a list of events and hands out the lines recorded, leaving the list empty for the next run.
 */
#include "tests/dispatch/dispatch_fixture.h"

#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "tests/support/macro_record.h"

#include <algorithm>
#include <cstdio>

namespace vexa::test {

using namespace platform;

DispatchFixture::DispatchFixture() : machine(Registry::openInMemory()), user(Registry::openInMemory()) {
    // Both recorders use the loop's clock and the same list as note(), so input, shell calls and
    // the fixture's own notes stand in the order they happened. The lambdas hold `this`, so the
    // fixture must stay at its address.
    const RecordClock clock = [this] { return static_cast<std::int64_t>(loop.now()); };
    const LineSink sink = [this](const std::string& line) { lines.push_back(line); };
    m_input = createInputRecorder(clock, sink);
    m_shell = createShellRecorder(clock, sink);
    m_timers = std::make_unique<MainWindowTimers>(loop, [this] { return this; });
    mainWindow = bus.createWindow(*this, LOOKOUT_WINDOW_CLASS, LOOKOUT_WINDOW_TITLE);
}

DispatchFixture::~DispatchFixture() {
    // The bus has this object as the window's handler. A destructor's body runs before the members
    // are destroyed, so the window goes while the bus and the handler are still whole.
    bus.destroyWindow(mainWindow);
}

namespace {

const char* actionName(platform::MediaAction action) {
    constexpr const char* NAMES[] = {"PlayPause", "Stop", "Previous", "Next"};
    // The names are indexed by the enumerator's value, which must be 0 to 3, so their order has to
    // follow the enumeration.
    return NAMES[static_cast<int>(action)];
}

} // namespace

const std::string* RecordedDesktopPlayers::find(std::string_view name) const {
    for (const std::string& running : names) {
        // An empty name matches whichever player comes first. The pointer returned leads into
        // `names` and holds until that list changes.
        if (name.empty() || running == name) {
            return &running;
        }
    }
    return nullptr;
}

bool RecordedDesktopPlayers::command(platform::MediaAction action, std::string_view name) {
    const std::string* player = find(name);
    if (player != nullptr) {
        m_note(std::string("command ") + actionName(action) + " " + *player);
    }
    // With no matching player nothing is noted and the result is false, so a test can tell a
    // refused command from one carried out.
    return player != nullptr;
}

bool RecordedDesktopPlayers::raise(std::string_view name) {
    const std::string* player = find(name);
    if (player != nullptr) {
        m_note("raise " + *player);
    }
    return player != nullptr;
}

std::optional<std::string> RecordedDesktopPlayers::desktopEntry(std::string_view name) const {
    const auto found = desktopEntries.find(std::string(name));
    return found == desktopEntries.end() ? std::nullopt : std::optional(found->second);
}

std::vector<platform::DesktopPlayer> RecordedDesktopPlayers::running() const {
    std::vector<platform::DesktopPlayer> players;
    for (const std::string& name : names) {
        players.push_back({name, name});
    }
    return players;
}

CFunctionDispatcher& DispatchFixture::dispatcher() {
    // Built on first use, so a test can prepare settings, players and version first. `settings`
    // must be filled by then, because it is dereferenced here.
    if (!m_dispatcher) {
        m_dispatcher = std::make_unique<CFunctionDispatcher>(
            FunctionEnvironment{*m_input, loop, *m_shell, bus, RegistryRoots{*machine, *user}, *this, *m_timers, *this,
                                *this, *this, *settings, osVersionClass, stop, desktopPlayers, chosenPlayer,
                                [this](std::string_view name) -> std::optional<std::string> {
                                    // Looked up at the time of the call, so variables a test adds
                                    // after the dispatcher was built are found too.
                                    const auto found = environment.find(std::string(name));
                                    return found == environment.end() ? std::nullopt : std::optional(found->second);
                                }});
    }
    return *m_dispatcher;
}

LResult DispatchFixture::handleMessage(std::uint32_t message, WParam wParam, LParam) {
    // The word of a driver event travels in wParam. The two macro timers go on to the dispatcher,
    // other timers are just noted, and the remaining messages are ignored with result 0.
    if (message == UM_DEVICE_EVENT) {
        dispatcher().ProcessMouseEvent(static_cast<std::uint32_t>(wParam));
    } else if (message == WM_TIMER && (wParam == TIMER_MACRO_HOLD || wParam == TIMER_MACRO_TOGGLE)) {
        dispatcher().macros().OnMacroTimer(wParam);
    } else if (message == WM_TIMER) {
        note("timer " + std::to_string(wParam));
    }
    return 0;
}

void DispatchFixture::SwitchProfile(std::int32_t profile, std::int32_t layer, std::uint32_t showNotice) {
    note("SwitchProfile " + std::to_string(profile) + " " + std::to_string(layer) + " " + std::to_string(showNotice));
}

void DispatchFixture::SendSysCommand(std::uint64_t window, std::uint32_t command) {
    char text[64];
    // Window 5 with command 0xF020 gives "SendSysCommand 5 0xF020": the window in decimal, the
    // command in hexadecimal.
    std::snprintf(text, sizeof text, "SendSysCommand %llu 0x%X", static_cast<unsigned long long>(window), command);
    note(text);
}

void DispatchFixture::BringToFront(std::uint64_t window) {
    note("BringToFront " + std::to_string(window));
}

ButtonRecord& DispatchFixture::assignSingleKey(int index, std::uint8_t vk) {
    ButtonRecord& record = slot(index);
    // Sets the function code and the first event; whatever else the slot held stays.
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    record.Events[0] = {vk, 0};
    return record;
}

ButtonRecord& DispatchFixture::assignMacro(int index, std::uint32_t repeatMode, std::vector<MacroEvent> events) {
    return test::assignMacro(slot(index), repeatMode, events);
}

void DispatchFixture::registerValue(const std::string& key, const std::string& name, const std::string& text) {
    std::u16string units = utf8ToUtf16(text);
    // The terminating zero is part of the stored value. With the low byte first, the text "A"
    // becomes the bytes 41 00 00 00.
    units.push_back(u'\0');
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    ASSERT_TRUE(machine->openKey(key, OpenMode::Create)->writeValue(name, REG_SZ, bytes));
}

std::vector<std::string> DispatchFixture::play(const std::vector<DriverEvent>& events, std::uint64_t tailMs) {
    // Event times are absolute on the loop's clock. Starting from now keeps the unsigned
    // subtraction below from wrapping: without events it gives 0.
    std::uint64_t last = loop.now();
    for (const DriverEvent& event : events) {
        loop.arriveAt(event.at, [this, word = event.word] { bus.postMessage(mainWindow, UM_DEVICE_EVENT, word, 0); });
        last = std::max(last, event.at);
    }
    loop.runFor(last - loop.now());
    // Finishes what the last event set off before the tail begins; the tail then gives timers,
    // such as those of a repeating macro, time to fire.
    loop.runUntilIdle();
    loop.runFor(tailMs);
    return take();
}

std::vector<std::string> DispatchFixture::playFromNow(const std::vector<DriverEvent>& events, std::uint64_t tailMs) {
    const std::uint64_t start = loop.now();
    std::vector<DriverEvent> shifted = events;
    for (DriverEvent& event : shifted) {
        // Turns times relative to the call into the absolute ones play() expects.
        event.at += start;
    }
    std::vector<std::string> result = play(shifted, tailMs);
    for (std::string& line : result) {
        // Takes the start off again and keeps the rest from the space on: with start 1000, "1250
        // raise x" becomes "250 raise x". Lines left from before the call would come out with a
        // wrapped time, so they must be taken first.
        line = std::to_string(std::stoull(line) - start) + line.substr(line.find(' '));
    }
    return result;
}

std::vector<std::string> DispatchFixture::take() {
    return std::exchange(lines, {});
}

void DispatchFixture::note(const std::string& call) {
    // playFromNow parses this form, a decimal time and then a space, so the two must change
    // together.
    lines.push_back(std::to_string(loop.now()) + " " + call);
}

PlayerWindow::PlayerWindow(Bus& bus, const std::string& className, const std::string& title)
    : m_bus(bus), m_handle(bus.createWindow(*this, className, title)) {}

PlayerWindow::~PlayerWindow() {
    // The bus was given this object as the handler, so the window must not outlive it.
    m_bus.destroyWindow(m_handle);
}

LResult PlayerWindow::handleMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    // Three numbers of at most 10, 18 and 18 characters with two spaces make 48, which fits with
    // the terminator.
    char text[64];
    std::snprintf(text, sizeof text, "0x%X 0x%llX 0x%llX", message, static_cast<unsigned long long>(wParam),
                  static_cast<unsigned long long>(lParam));
    received.push_back(text);
    return 0;
}

} // namespace vexa::test
