#include "platform/desktop/portal_trigger.h"

#include "platform/desktop/hot_keys.h"
#include "platform/keys/key_table.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vexa::platform {

namespace {

constexpr unsigned ALL_MODIFIERS = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

// Key identifiers of the trigger syntax hold letters, digits and underscores only.
bool isIdentifier(const std::string& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

std::optional<std::string> keyName(unsigned virtualKey) {
    if (virtualKey == 0 || virtualKey > 0xFF) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> keysym = keysymOfVirtualKey(static_cast<std::uint8_t>(virtualKey));
    if (keysym.value_or(0) == 0) {
        return std::nullopt;
    }
    std::array<char, 64> name{};
    if (xkb_keysym_get_name(*keysym, name.data(), name.size()) <= 0) {
        return std::nullopt;
    }
    std::string text(name.data());
    return isIdentifier(text) ? std::optional(text) : std::nullopt;
}

} // namespace

std::optional<std::string> portalTrigger(unsigned modifiers, unsigned virtualKey) {
    if ((modifiers & ~ALL_MODIFIERS) != 0) {
        return std::nullopt;
    }
    std::optional<std::string> key = keyName(virtualKey);
    if (!key) {
        return std::nullopt;
    }
    std::string trigger;
    for (const auto& [modifier, name] : {std::pair{MOD_CONTROL, "CTRL+"}, std::pair{MOD_SHIFT, "SHIFT+"},
                                         std::pair{MOD_ALT, "ALT+"}, std::pair{MOD_WIN, "LOGO+"}}) {
        if ((modifiers & modifier) != 0) {
            trigger += name;
        }
    }
    return trigger + *key;
}

} // namespace vexa::platform
