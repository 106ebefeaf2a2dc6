#pragma once

// The keyboards of the machine as the driver uses them: the events a real keyboard sends (the event
// source), a virtual keyboard that sends them on to the system (the event sink), and the list of the
// machine's keyboards with a watch for keyboards coming and going. Events are Linux input_event records.

#include <linux/input.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa::platform {

// A real keyboard, open.
class InputEventSource {
public:
    virtual ~InputEventSource() = default;

    // Readable when events wait, and when the keyboard has gone.
    virtual int descriptor() const = 0;
    // Appends the events that wait, in order; false once the keyboard has gone (unplugged).
    virtual bool read(std::vector<input_event>& events) = 0;
    // Whether a key is held down on the keyboard, as far as the events read so far tell.
    virtual bool anyKeyDown() const = 0;
    // Takes the keyboard for this program alone (the system sees none of its events any more), or gives it
    // back; false when another program holds it already.
    virtual bool grab() = 0;
    virtual void ungrab() = 0;
    // Sets one of its lights (LED_NUML, LED_CAPSL, ...).
    virtual void setLight(std::uint16_t light, std::int32_t value) = 0;
};

// A virtual keyboard that the system reads like any other.
class InputEventSink {
public:
    virtual ~InputEventSink() = default;

    // Readable when the system has set one of its lights.
    virtual int descriptor() const = 0;
    // Sends the events on, in order; false when the virtual keyboard did not take them all.
    virtual bool write(std::span<const input_event> events) = 0;
    // Appends the events the system sent the virtual keyboard (EV_LED for its lights, and EV_SYN).
    virtual void readBack(std::vector<input_event>& events) = 0;
};

// One keyboard of the machine: an input node that has keys.
struct KeyboardInfo {
    std::string path; // /dev/input/event3
    std::string name; // as the keyboard names itself
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::string byId;   // its name in /dev/input/by-id, when it has one
    int typingKeys = 0; // how many keys of a typing keyboard it has (letters, digits, Enter, ...)
};

// A real keyboard taken, with its virtual twin.
struct KeyboardAttachment {
    std::unique_ptr<InputEventSource> source;
    std::unique_ptr<InputEventSink> sink;
};

class KeyboardProvider {
public:
    virtual ~KeyboardProvider() = default;

    // The machine's keyboards, in the order of their nodes; the driver's own virtual keyboard is not one.
    virtual std::vector<KeyboardInfo> keyboards() = 0;
    // Opens the keyboard and makes a virtual keyboard like it; nothing, with one sentence in `problem`
    // saying what is missing and how to get it, when either cannot be done. The keyboard is not grabbed.
    virtual std::optional<KeyboardAttachment> attach(const KeyboardInfo& keyboard, std::string& problem) = 0;
    // Descriptors that become readable when keyboards may have come or gone.
    virtual std::vector<int> watchDescriptors() const = 0;
    // Called when one of them is readable; true when the keyboards should be looked at again (a burst of
    // changes, such as a keyboard and its links appearing, is answered once).
    virtual bool keyboardsChanged(int descriptor) = 0;
};

// The name of the driver's virtual keyboard.
inline constexpr const char* VIRTUAL_KEYBOARD_NAME = "vexa-driver virtual keyboard";

// The keyboards under /dev/input (described by /sys/class/input), and virtual keyboards through
// /dev/uinput. The folders can be others for tests.
struct EvdevLocations {
    std::string inputDirectory = "/dev/input";
    std::string sysfsDirectory = "/sys/class/input";
    std::string uinputPath = "/dev/uinput";
};
std::unique_ptr<KeyboardProvider> createEvdevKeyboardProvider(const EvdevLocations& locations = {});

} // namespace vexa::platform
