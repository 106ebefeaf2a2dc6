/*
 * Decides which keyboard to serve and prints the list of keyboards for a person. An argument goes
 * before the stored choice, and the stored choice before our own keyboard.
 */
#include "driver/keyboard_commands.h"

#include "driver/driver_settings.h"

#include <cstdio>

namespace vexa::driver {

namespace {

std::string busName(std::uint16_t bus) {
    switch (bus) {
    case BUS_USB:
        return "usb";
    case BUS_BLUETOOTH:
        return "bluetooth";
    case BUS_I8042:
        return "i8042";
    case BUS_VIRTUAL:
        return "virtual";
    case BUS_HOST:
        return "host";
    default: {
        char text[16];
        // The longest result for a 16-bit bus, "bus-0xffff", takes 11 bytes with its terminator.
        std::snprintf(text, sizeof(text), "bus-0x%x", bus);
        return text;
    }
    }
}

} // namespace

std::optional<KeyboardChoice> chooseFor(std::optional<std::string_view> argument, platform::Registry& store,
                                        const std::function<void(const std::string&)>& log) {
    std::string problem;
    // With an argument the store is not read, so a bad stored value is not reported then.
    const std::optional<std::string> stored = argument ? std::nullopt : storedKeyboard(store, problem);
    if (!problem.empty()) {
        log(problem);
    }
    std::optional<std::string_view> named = argument;
    if (!named && stored) {
        // This view points into `stored`, which must outlive it; KeyboardChoice::named copies the
        // text.
        named = *stored;
    }
    if (!named) {
        return KeyboardChoice::ours();
    }
    if (*named == SIMULATED) {
        // No choice means the simulated keyboard, not a failure.
        return std::nullopt;
    }
    return KeyboardChoice::named(*named);
}

std::string keyboardLines(std::span<const platform::KeyboardInfo> keyboards, const platform::KeyboardInfo* chosen) {
    if (keyboards.empty()) {
        return "no keyboard found\n";
    }
    std::string lines;
    for (const platform::KeyboardInfo& keyboard : keyboards) {
        char ids[16];
        std::snprintf(ids, sizeof(ids), "%04x:%04x", keyboard.vendor, keyboard.product);
        // The mark compares addresses, so `chosen` must point into this same list; a copy of the
        // entry would get no star.
        lines += std::string(&keyboard == chosen ? "* " : "  ") + keyboard.path + "  " + busName(keyboard.bus) + " " +
                 ids + "  \"" + keyboard.name + "\"" + (keyboard.byId.empty() ? "" : "  " + keyboard.byId) + "\n";
    }
    if (chosen != nullptr) {
        lines += "(* the keyboard vexa-driver serve takes)\n";
    }
    return lines;
}

} // namespace vexa::driver
