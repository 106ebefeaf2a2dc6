/*
 * Turns one command line into calls on DriverCore and their outcome into reply text.
 * executeCommand splits the line into a verb and an argument, parses numbers and picks the helper
 * that builds the reply. The first line of a reply is its status, which the client cuts off, so
 * each helper has to begin with "ok" or "error" on a line of its own. Nothing is stored here; the
 * state is in the core.
 */
#include "driver/driver_commands.h"

#include "platform/device/device.h"
#include "platform/runtime/runtime_dir.h"

#include <charconv>
#include <cstdio>

namespace vexa::driver {

namespace {

std::string hexWord(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// `eventWord` appears only in the Reported text. Key 30 pressed and reported gives "ok", then "key
// 30 pressed: reported as 0x1e".
std::string describe(std::uint32_t code, const char* action, Route route, std::uint32_t eventWord) {
    const std::string key = "key " + std::to_string(code) + " " + action + ": ";
    switch (route) {
    case Route::Reported:
        return "ok\n" + key + "reported as " + hexWord(eventWord) + "\n";
    case Route::Typed:
        return "ok\n" + key + "typed by the keyboard itself\n";
    case Route::Refused:
        break;
    }
    return "error\n" + key + "refused (key codes are 1 to 254)\n";
}

// "press" and "release" do one half each, "tap" does both. A refused press ends a tap early, so no
// release is sent for a code that is out of range.
std::string keyCommand(DriverCore& core, std::string_view verb, std::uint32_t code) {
    std::string reply;
    if (verb == "press" || verb == "tap") {
        reply = describe(code, "pressed", core.press(code), code);
        if (verb == "press" || reply.starts_with("error")) {
            return reply;
        }
    }
    const std::string released = describe(code, "released", core.release(code), code | RELEASE_BIT);
    // A tap must have a single status line, so the "ok" line of the release is cut off before it
    // is appended to the press reply.
    return reply.empty() ? released : reply + released.substr(released.find('\n') + 1);
}

std::string markCommand(const DriverCore& core) {
    std::string text = "ok\n";
    for (std::uint32_t code : core.markedCodes()) {
        text += std::to_string(code) + " ";
    }
    // Each code leaves a space behind it, so a final space proves that at least one was written,
    // and it becomes the line end: codes 30 and 48 give "30 48".
    if (text.back() == ' ') {
        text.back() = '\n';
    } else {
        text += "no key is marked\n";
    }
    return text;
}

std::string recordCommand(const DriverCore& core) {
    std::string text = "ok\n";
    for (const std::string& line : core.record()) {
        text += line + "\n";
    }
    return text;
}

} // namespace

std::optional<std::filesystem::path> controlSocketPath() {
    const std::optional<std::filesystem::path> folder = platform::runtimeDirectory();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / "vexa-driver.ctl";
}

// A prefix overrides `hexadecimal`: "30" is 30, or 48 with the flag set, and "0x1e" is 30 either
// way.
std::optional<std::uint32_t> parseNumber(std::string_view text, bool hexadecimal) {
    int base = hexadecimal ? 16 : 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first unit that is no digit, so the end is compared to refuse "30a".
    // A bare "0x" is empty by now, and a value over 32 bits comes back as an error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Verbs without an argument require it to be empty, so "status now" falls through to the unknown
// command reply. Key codes are only parsed here; their range is checked by the core.
std::string executeCommand(DriverCore& core, std::string_view line) {
    const std::size_t space = line.find(' ');
    const std::string_view verb = line.substr(0, space);
    const std::string_view argument = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    if (verb == "status" && argument.empty()) {
        return "ok\nthe driver serves StandardVexa; " + std::to_string(core.pendingWords()) + " words unread\n";
    }
    if (verb == "mask" && argument.empty()) {
        return markCommand(core);
    }
    if (verb == "requests" && argument.empty()) {
        return recordCommand(core);
    }
    if (verb == "press" || verb == "release" || verb == "tap") {
        const auto code = parseNumber(argument);
        if (!code) {
            return "error\nnot a key code: " + std::string(argument) + "\n";
        }
        return keyCommand(core, verb, *code);
    }
    if (verb == "word") {
        // Event words read as hexadecimal even without a prefix: "word 1e" is 0x1e, while "press
        // 30" is decimal.
        const auto eventWord = parseNumber(argument, true);
        if (!eventWord) {
            return "error\nnot a 32-bit hexadecimal word: " + std::string(argument) + "\n";
        }
        return core.word(*eventWord)
                   ? "ok\nword " + hexWord(*eventWord) + " reported\n"
                   : "error\nword " + hexWord(*eventWord) + " not delivered: no one reads the device\n";
    }
    return "error\nunknown command: " + std::string(line) + "\n";
}

} // namespace vexa::driver
