#include "platform/keys/key_layout.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace vexa::platform {

namespace {

struct DeadKey {
    xkb_keysym_t keysym;
    char32_t accent;
};

// A dead key types nothing by itself; it is shown by the accent it puts on the next letter.
constexpr std::array DEAD_KEYS = std::to_array<DeadKey>({
    {XKB_KEY_dead_grave, U'`'},
    {XKB_KEY_dead_acute, U'\u00B4'},
    {XKB_KEY_dead_circumflex, U'^'},
    {XKB_KEY_dead_tilde, U'~'},
    {XKB_KEY_dead_diaeresis, U'\u00A8'},
    {XKB_KEY_dead_cedilla, U'\u00B8'},
});

} // namespace

std::optional<char32_t> characterOfKeysym(std::uint32_t keysym) {
    constexpr char32_t DELETE_CHARACTER = 0x7F;
    for (const DeadKey& dead : DEAD_KEYS) {
        if (dead.keysym == keysym) {
            return dead.accent;
        }
    }
    const char32_t character = xkb_keysym_to_utf32(keysym);
    if (character == 0 || character == DELETE_CHARACTER) {
        return std::nullopt;
    }
    return character;
}

} // namespace vexa::platform
