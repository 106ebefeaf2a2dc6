#include "workbench/main/main_image.h"

#include <cstring>

namespace vexa {

// The range is checked at 64 bits before narrowing: 4294967297 gives layer 0, where a plain cast
// would give 1.
int layerInRange(std::int64_t layer) {
    return layer >= 0 && layer < LAYER_COUNT ? static_cast<int>(layer) : 0;
}

FollowedChange followProfileChange(SettingsBlock& settings, std::uintptr_t profile, std::intptr_t layer) {
    FollowedChange followed;
    if (profile < static_cast<std::uintptr_t>(PROFILE_COUNT)) {
        settings.ProfileCurrent = static_cast<std::uint32_t>(profile);
        followed.profile = true;
    }
    if (layer >= 0 && layer < LAYER_COUNT) {
        activeProfile(settings).Keymap = static_cast<std::uint32_t>(layer);
        followed.layer = true;
    }
    return followed;
}

void resetLayer(SettingsBlock& settings, int layer) {
    // A reference to the whole array, so that sizeof covers all KEY_COUNT records; a pointer would
    // clear only a few bytes.
    ButtonRecord(&records)[KEY_COUNT] = activeProfile(settings).Buttons[layerInRange(layer)];
    std::memset(records, 0, sizeof records);
}

void resetAll(SettingsBlock& settings) {
    const std::uint32_t language = settings.Language;
    std::memset(&settings, 0, sizeof settings);
    settings.Language = language;
}

} // namespace vexa
