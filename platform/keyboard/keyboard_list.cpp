/*
 * Builds the list of keyboards from the text files that sysfs keeps for each input node, without
 * opening a node. listKeyboards first maps nodes to their by-id names, then walks the sysfs
 * folder, keeps event nodes whose capability bitmaps show keyboard keys, and sorts them by node
 * number. capabilityBit does the bitmap reading for the filter and for the count of typing keys.
 * Files that cannot be read count as empty text, which turns into zero or no bits.
 */
#include "platform/keyboard/keyboard_list.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace vexa::platform {

namespace {

namespace fs = std::filesystem;

// The kernel writes these bitmaps in words of its own long, so the width follows the platform: 64
// bits where long has 8 bytes.
constexpr unsigned BITS_PER_WORD = sizeof(long) * CHAR_BIT;

std::string firstLine(const fs::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    return line;
}

// Text without a hexadecimal number, or with one too large for 16 bits, leaves the value at 0.
// "046d" gives 0x046d.
std::uint16_t hexNumber(const fs::path& file) {
    const std::string text = firstLine(file);
    std::uint16_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

// "event12" -> 12; nothing for other entries (mouse0, input3, js0).
std::optional<int> eventNumber(const std::string& entry) {
    constexpr std::string_view PREFIX = "event";
    if (!entry.starts_with(PREFIX) || entry.size() == PREFIX.size()) {
        return std::nullopt;
    }
    int number = 0;
    const auto [end, error] = std::from_chars(entry.data() + PREFIX.size(), entry.data() + entry.size(), number);
    // The number must reach the end of the name, so "event3x" is turned down, as is a number too
    // large for an int.
    return error == std::errc{} && end == entry.data() + entry.size() ? std::optional<int>(number) : std::nullopt;
}

// The /dev/input/by-id name of each node ("event3" -> "usb-Maker_Keyboard-event-kbd"); a node with several
// names keeps the one of its keyboard interface.
std::map<std::string, std::string> byIdNames(const fs::path& inputDirectory) {
    std::map<std::string, std::string> names;
    std::error_code error;
    // With the error code given, a by-id folder that does not exist yields an empty walk and not
    // an exception.
    for (const fs::directory_entry& link : fs::directory_iterator(inputDirectory / "by-id", error)) {
        // Follows the link to its node, since the map is keyed by node name; a link whose target
        // has gone is skipped.
        const fs::path target = fs::canonical(link.path(), error);
        if (error) {
            continue;
        }
        const std::string node = target.filename().string();
        const std::string name = link.path().filename().string();
        // emplace keeps a name that is already there, so the first link found stays unless a later
        // one ends in "-event-kbd". The order of the directory walk therefore does not decide
        // against the keyboard's name.
        auto [place, added] = names.emplace(node, name);
        if (!added && name.ends_with("-event-kbd")) {
            place->second = name;
        }
    }
    return names;
}

// Counts within codes 1 (KEY_ESC) to 83 (KEY_KPDOT). A power button with only KEY_POWER (116)
// passes hasKeys but counts 0 here.
int typingKeyCount(std::string_view keyBitmap) {
    int count = 0;
    for (unsigned key = KEY_ESC; key <= KEY_KPDOT; ++key) {
        count += capabilityBit(keyBitmap, key) ? 1 : 0;
    }
    return count;
}

// Codes from BTN_MISC (256) up are buttons, so a mouse that reports only buttons is not taken for
// a keyboard.
bool hasKeys(std::string_view keyBitmap) {
    for (unsigned key = KEY_ESC; key < BTN_MISC; ++key) {
        if (capabilityBit(keyBitmap, key)) {
            return true;
        }
    }
    return false;
}

} // namespace

// With 64-bit words, bit 80 of "10000 2" is bit 16 of word 1: the loop passes "2", reads 0x10000
// and finds the bit set. A bit beyond the words written is false, since leading words may be left
// out.
bool capabilityBit(std::string_view bitmap, unsigned bit) {
    // Words from the last (bits 0 to 63) backwards.
    std::size_t end = bitmap.find_last_not_of(" \n");
    for (unsigned word = 0; end != std::string_view::npos; ++word) {
        const std::size_t space = bitmap.find_last_of(' ', end);
        const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
        if (word == bit / BITS_PER_WORD) {
            unsigned long value = 0;
            std::from_chars(bitmap.data() + start, bitmap.data() + end + 1, value, 16);
            return ((value >> (bit % BITS_PER_WORD)) & 1UL) != 0;
        }
        // Steps over the space to the end of the word before it; when no space was found, this was
        // the first word and the loop ends.
        end = space == std::string_view::npos ? std::string_view::npos : bitmap.find_last_not_of(' ', space);
    }
    return false;
}

std::vector<KeyboardInfo> listKeyboards(const EvdevLocations& locations) {
    std::vector<std::pair<int, KeyboardInfo>> found;
    const fs::path inputDirectory = locations.inputDirectory;
    const std::map<std::string, std::string> byId = byIdNames(inputDirectory);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(locations.sysfsDirectory, error)) {
        const std::string node = entry.path().filename().string();
        const std::optional<int> number = eventNumber(node);
        const fs::path device = entry.path() / "device";
        const std::string keys = firstLine(device / "capabilities" / "key");
        if (!number || !capabilityBit(firstLine(device / "capabilities" / "ev"), EV_KEY) || !hasKeys(keys)) {
            continue;
        }
        KeyboardInfo info;
        info.path = (inputDirectory / node).string();
        info.name = firstLine(device / "name");
        info.bus = hexNumber(device / "id" / "bustype");
        info.vendor = hexNumber(device / "id" / "vendor");
        info.product = hexNumber(device / "id" / "product");
        const auto link = byId.find(node);
        info.byId = link == byId.end() ? std::string() : link->second;
        info.typingKeys = typingKeyCount(keys);
        // Leaves out the driver's own virtual keyboard, which would otherwise be offered as a
        // source for itself. Both bus and name must match, so a keyboard on another bus with that
        // name stays listed.
        if (info.bus == BUS_VIRTUAL && info.name == VIRTUAL_KEYBOARD_NAME) {
            continue;
        }
        found.emplace_back(*number, std::move(info));
    }
    // Directory order is unspecified, and sorting by path would put event10 before event2, so the
    // parsed number decides.
    std::ranges::sort(found, {}, &std::pair<int, KeyboardInfo>::first);
    std::vector<KeyboardInfo> keyboards;
    for (auto& [number, info] : found) {
        keyboards.push_back(std::move(info));
    }
    return keyboards;
}

} // namespace vexa::platform
