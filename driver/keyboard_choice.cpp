/*
 * Turns a person's text into a choice and picks the matching keyboard from a list. A path must
 * equal a keyboard's node exactly, while a name is matched loosely and may fit several, which are
 * then ranked by their typing keys.
 */
#include "driver/keyboard_choice.h"

#include "platform/registry/registry.h"

#include <filesystem>

namespace vexa::driver {

namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // Adding before comparing avoids an unsigned wrap when `part` is longer than `text`; an empty
    // `part` matches everything.
    for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
        if (platform::equalsIgnoreAsciiCase(text.substr(start, part.size()), part)) {
            return true;
        }
    }
    return false;
}

bool matchesName(const KeyboardChoice& choice, const platform::KeyboardInfo& keyboard) {
    if (keyboard.bus == BUS_VIRTUAL || (choice.usbOnly && keyboard.bus != BUS_USB)) {
        return false;
    }
    // The by-id name must match whole and in the same case, unlike the part of a name.
    return containsIgnoringCase(keyboard.name, choice.name) || keyboard.byId == choice.name;
}

} // namespace

KeyboardChoice KeyboardChoice::named(std::string_view text) {
    if (text.starts_with('/')) {
        return {std::string(text), {}, false};
    }
    return {{}, std::string(text), false};
}

KeyboardChoice KeyboardChoice::ours() {
    return {{}, OUR_KEYBOARD_NAME, true};
}

std::string KeyboardChoice::describe() const {
    if (!path.empty()) {
        return path;
    }
    return "\"" + name + "\"" + (usbOnly ? " (a USB keyboard)" : "");
}

const platform::KeyboardInfo* chooseKeyboard(const KeyboardChoice& choice,
                                             std::span<const platform::KeyboardInfo> keyboards) {
    // A link (by-id, by-path) names the node it points to; the node itself names itself.
    std::error_code error;
    std::filesystem::path node = std::filesystem::canonical(choice.path, error);
    // A path that cannot be resolved is compared as written.
    if (error) {
        node = choice.path;
    }
    const platform::KeyboardInfo* chosen = nullptr;
    for (const platform::KeyboardInfo& keyboard : keyboards) {
        if (!choice.path.empty()) {
            if (std::filesystem::path(keyboard.path) == node) {
                return &keyboard;
            }
        } else if (matchesName(choice, keyboard) && (!chosen || keyboard.typingKeys > chosen->typingKeys)) {
            chosen = &keyboard;
        }
    }
    return chosen;
}

} // namespace vexa::driver
