#pragma once

// Key and mouse injection: the two calls through which every keystroke, chord, click and wheel step of
// a key function reaches whatever window has the focus. Flags and data keep the system's numbers.

#include "platform/record/record_sink.h"
#include "platform/session_kind/session_kind.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexa::platform {

// Key event flags.
inline constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = 0x0001;
inline constexpr std::uint32_t KEYEVENTF_KEYUP = 0x0002;

// Mouse event flags; one call may carry several, which happen in this order.
inline constexpr std::uint32_t MOUSEEVENTF_LEFTDOWN = 0x0002;
inline constexpr std::uint32_t MOUSEEVENTF_LEFTUP = 0x0004;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTDOWN = 0x0008;
inline constexpr std::uint32_t MOUSEEVENTF_RIGHTUP = 0x0010;
inline constexpr std::uint32_t MOUSEEVENTF_MIDDLEDOWN = 0x0020;
inline constexpr std::uint32_t MOUSEEVENTF_MIDDLEUP = 0x0040;
inline constexpr std::uint32_t MOUSEEVENTF_XDOWN = 0x0080;
inline constexpr std::uint32_t MOUSEEVENTF_XUP = 0x0100;
inline constexpr std::uint32_t MOUSEEVENTF_WHEEL = 0x0800;

// Mouse data: one wheel notch (positive turns away from the user), or which extra button.
inline constexpr std::int32_t WHEEL_DELTA = 120;
inline constexpr std::int32_t XBUTTON1 = 1;
inline constexpr std::int32_t XBUTTON2 = 2;

class Input {
public:
    virtual ~Input() = default;

    // One key press or release (KEYEVENTF_KEYUP). False when nothing was injected because this
    // platform has no key for the code.
    virtual bool keyEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags, std::uintptr_t extraInfo) = 0;

    // Buttons and wheel by MOUSEEVENTF_* flags, at the pointer's position. False when part of the
    // request could not be injected (an extra-button event whose data names no extra button).
    virtual bool mouseEvent(std::uint32_t flags, std::int32_t data, std::uintptr_t extraInfo) = 0;
};

// XTest on the named X display; nullptr without a name, a reachable display or XTest.
std::unique_ptr<Input> createXTestInput(const std::string& displayName);

// A virtual keyboard and mouse created through the uinput device; nullptr when it cannot be opened.
std::unique_ptr<Input> createUinputInput(const std::string& devicePath);

// Why the uinput device at the path cannot be used and what gives access to it, in a few words.
std::string uinputProblem(const std::string& devicePath);

// Writes one line per event to the sink instead of injecting: "<ms> key <vk> <scan> <flags>" or
// "<ms> mouse <flags> <data>".
std::unique_ptr<Input> createInputRecorder(RecordClock clock, LineSink sink);

// What the VEXA_INPUT setting asks for.
enum class InputBackend { Automatic, XTest, Uinput, Record, Invalid };
struct InputRequest {
    InputBackend backend = InputBackend::Automatic;
    std::string recordPath;
};
InputRequest parseInputSetting(const std::string& setting);

struct InputEnvironment {
    std::string setting;     // VEXA_INPUT
    std::string displayName; // DISPLAY, XWayland's in a Wayland session
    std::string uinputPath = "/dev/uinput";
    SessionKind session = SessionKind::X11;
};
InputEnvironment inputEnvironmentFromProcess();

// How the adapters are made; tests hand in stand-ins for the devices of a machine they do not have.
struct InputAdapters {
    std::function<std::unique_ptr<Input>(const std::string& displayName)> xtest = createXTestInput;
    std::function<std::unique_ptr<Input>(const std::string& devicePath)> uinput = createUinputInput;
};

// The chosen adapter, always usable, and the one line that tells the user which it is. Unless VEXA_INPUT
// forces one, a Wayland session injects through uinput, which reaches its native programs and X programs
// alike, and XTest (through XWayland, X programs only) only without uinput; an X11 session prefers XTest.
// When nothing can inject, the events go to the log sink as recorder lines.
struct InputChoice {
    std::unique_ptr<Input> input;
    std::string statement;
};
InputChoice createInput(const InputEnvironment& environment, RecordClock clock, LineSink log,
                        const InputAdapters& adapters = {});

} // namespace vexa::platform
