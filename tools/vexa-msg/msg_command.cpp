/*
 * Runs the find, post and send commands against a Bus passed in by the caller. runMessageCommand
 * picks the handler by the first word; the handlers check the argument count before they index the
 * list, then look up the window and act on it. Results go to `out` and complaints to `err`, so a
 * script can read the output by itself.
 */
#include "tools/vexa-msg/msg_command.h"

#include <charconv>
#include <limits>
#include <string>

namespace vexa::tools {

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_NO_WINDOW = 1;
constexpr int EXIT_USAGE = 2;

constexpr std::string_view USAGE = "usage: vexa-msg find [--class CLASS] [TITLE]\n"
                                   "       vexa-msg post TITLE MSG WPARAM LPARAM\n"
                                   "       vexa-msg send TITLE MSG WPARAM LPARAM\n"
                                   "numbers: decimal or 0x hexadecimal\n";

struct MessageArguments {
    std::uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
};

// Expects the five arguments that deliver has checked for: command, title, then the three numbers.
std::optional<MessageArguments> parseMessage(const std::vector<std::string_view>& arguments, std::ostream& err) {
    const std::optional<std::uint64_t> message = parseNumber(arguments[2]);
    const std::optional<std::uint64_t> wParam = parseNumber(arguments[3]);
    const std::optional<std::uint64_t> lParam = parseNumber(arguments[4]);
    // parseNumber returns 64 bits, but a message number has 32. This refuses 0x100000000, and also
    // "-1", which arrives with all 64 bits set; the two parameters do accept "-1".
    if (!message || *message > std::numeric_limits<std::uint32_t>::max()) {
        err << "vexa-msg: not a message number: " << arguments[2] << "\n";
        return std::nullopt;
    }
    if (!wParam || !lParam) {
        err << "vexa-msg: not a number: " << (!wParam ? arguments[3] : arguments[4]) << "\n";
        return std::nullopt;
    }
    return MessageArguments{static_cast<std::uint32_t>(*message), static_cast<platform::WParam>(*wParam),
                            static_cast<platform::LParam>(*lParam)};
}

int find(const std::vector<std::string_view>& arguments, platform::Bus& bus, std::ostream& out, std::ostream& err) {
    std::optional<std::string> className;
    std::optional<std::string> title;
    // `next` is the index where the title would stand: 1, or 3 after "--class CLASS". For "find
    // --class Main Editor" there are 4 arguments, so next + 1 matches and "Editor" is the title.
    std::size_t next = 1;
    if (arguments.size() > 2 && arguments[1] == "--class") {
        className = std::string(arguments[2]);
        next = 3;
    }
    // One title at most may follow, and without a class it is required, so a bare "find" ends in
    // the usage text.
    if (arguments.size() > next + 1 || (!className && arguments.size() != next + 1)) {
        err << USAGE;
        return EXIT_USAGE;
    }
    if (arguments.size() == next + 1) {
        title = std::string(arguments[next]);
    }
    const platform::WindowHandle window = bus.findWindow(className, title);
    if (window == 0) {
        return EXIT_NO_WINDOW;
    }
    // The stream is set back to decimal because it belongs to the caller.
    out << "0x" << std::hex << window << std::dec << "\n";
    return EXIT_DONE;
}

int deliver(const std::vector<std::string_view>& arguments, platform::Bus& bus, std::ostream& out,
            std::ostream& err) {
    if (arguments.size() != 5) {
        err << USAGE;
        return EXIT_USAGE;
    }
    // The numbers are parsed before the window is looked up, so a bad number is a usage error even
    // when no such window exists.
    const std::optional<MessageArguments> message = parseMessage(arguments, err);
    if (!message) {
        return EXIT_USAGE;
    }
    const platform::WindowHandle window = bus.findWindow(std::nullopt, std::string(arguments[1]));
    if (window == 0) {
        err << "vexa-msg: no window titled \"" << arguments[1] << "\"\n";
        return EXIT_NO_WINDOW;
    }
    if (arguments[0] == "post") {
        if (!bus.postMessage(window, message->message, message->wParam, message->lParam)) {
            err << "vexa-msg: the window's program cannot be reached\n";
            // An unreachable program shares the exit code of a missing window; the text on `err`
            // tells them apart.
            return EXIT_NO_WINDOW;
        }
        return EXIT_DONE;
    }
    out << bus.sendMessage(window, message->message, message->wParam, message->lParam) << "\n";
    return EXIT_DONE;
}

} // namespace

std::optional<std::uint64_t> parseNumber(std::string_view text) {
    // The sign is taken off before the prefix, so "-0x10" is read as well. from_chars accepts no
    // sign for an unsigned type, which rules out "--5" and "+5".
    const bool negative = text.starts_with('-');
    if (negative) {
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Comparing `end` refuses trailing characters, as in "12ab", and `error` covers values beyond
    // 64 bits. A negative number may go down to -2^63, the lowest signed 64-bit value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        (negative && value > (std::uint64_t{1} << 63))) {
        return std::nullopt;
    }
    // Two's complement by hand: for "-2", ~2 ends in FD and adding 1 makes it FE, with all higher
    // bits set. "-0" wraps round to 0.
    return negative ? ~value + 1 : value;
}

int runMessageCommand(const std::vector<std::string_view>& arguments, platform::Bus& bus, std::ostream& out,
                      std::ostream& err) {
    if (!arguments.empty() && arguments[0] == "find") {
        return find(arguments, bus, out, err);
    }
    if (!arguments.empty() && (arguments[0] == "post" || arguments[0] == "send")) {
        return deliver(arguments, bus, out, err);
    }
    err << USAGE;
    return EXIT_USAGE;
}

} // namespace vexa::tools
