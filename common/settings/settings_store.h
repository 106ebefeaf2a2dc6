#pragma once

// Load and save of the whole settings image in the user's registry store: one binary value per field
// under "Software\Ravezidurir\Setting" and its sub-keys "Profile0".."Profile9".

#include "common/settings/settings_block.h"

namespace vexa {

namespace platform {
class Registry;
}

// The program-wide settings image (one per program, for its whole run).
SettingsBlock& programSettings();

// Replace `block` with the stored image / write `block` to the store. Neither reports an error: a value
// that cannot be read leaves its field zero, a value that cannot be written is skipped.
void LoadSettings(SettingsBlock& block, platform::Registry& registry);
void SaveSettings(const SettingsBlock& block, platform::Registry& registry);

// The same on the program-wide image and the current user's store.
void LoadSettings();
void SaveSettings();

} // namespace vexa
