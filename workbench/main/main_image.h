#pragma once

// What the main window's own commands and Lookout's profile reports do to the settings image.

#include "common/settings/settings_block.h"

#include <cstdint>

namespace vexa {

// A layer number as the window shows it: 0..2, any other value (a damaged Keymap) as layer 0.
int layerInRange(std::int64_t layer);

// Which of the two a profile report changed.
struct FollowedChange {
    bool profile = false;
    bool layer = false;
};

// Lookout switched to `profile` and its layer `layer`: a profile of 10 or more and a layer outside 0..2
// leave the current one as it is.
FollowedChange followProfileChange(SettingsBlock& settings, std::uintptr_t profile, std::intptr_t layer);

// Every key of a layer of the active profile back to no function.
void resetLayer(SettingsBlock& settings, int layer);

// Everything back to zero except the keyboard variant (Language), which only the installation sets.
void resetAll(SettingsBlock& settings);

} // namespace vexa
