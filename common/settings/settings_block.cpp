/*
 * Gives checked access to the profiles, button records and texts of the settings image. Profile
 * and layer numbers pass through profileIndex and layerIndex, which turn an out-of-range value
 * into 0. The accessors apply this on each call and leave the image as it is, while clampIndexes
 * writes the corrected values back into it.
 */
#include "common/settings/settings_block.h"

#include "common/text/text_cut.h"

#include <algorithm>

namespace vexa {

namespace {

// Every accessor goes through these two, so an index is checked in one place only.
std::uint32_t layerIndex(std::uint32_t keymap) {
    return keymap < static_cast<std::uint32_t>(LAYER_COUNT) ? keymap : 0;
}

std::uint32_t profileIndex(std::uint32_t profile) {
    return profile < static_cast<std::uint32_t>(PROFILE_COUNT) ? profile : 0;
}

} // namespace

int activeProfileIndex(const SettingsBlock& block) {
    return static_cast<int>(profileIndex(block.ProfileCurrent));
}

int currentLayerIndex(const ProfileRecord& profile) {
    return static_cast<int>(layerIndex(profile.Keymap));
}

ButtonRecord& currentRecord(SettingsBlock& block, int profile, int slot) {
    // The cast sends a negative profile out of range too: -1 becomes 4294967295 and so selects
    // profile 0. The slot is used as given and must lie in 0..109.
    ProfileRecord& record = block.Profiles[profileIndex(static_cast<std::uint32_t>(profile))];
    return record.Buttons[layerIndex(record.Keymap)][slot];
}

const ButtonRecord& currentRecord(const SettingsBlock& block, int profile, int slot) {
    const ProfileRecord& record = block.Profiles[profileIndex(static_cast<std::uint32_t>(profile))];
    return record.Buttons[layerIndex(record.Keymap)][slot];
}

ButtonRecord& activeRecord(SettingsBlock& block, int slot) {
    return currentRecord(block, static_cast<int>(profileIndex(block.ProfileCurrent)), slot);
}

const ButtonRecord& activeRecord(const SettingsBlock& block, int slot) {
    return currentRecord(block, static_cast<int>(profileIndex(block.ProfileCurrent)), slot);
}

ProfileRecord& activeProfile(SettingsBlock& block) {
    return block.Profiles[profileIndex(block.ProfileCurrent)];
}

const ProfileRecord& activeProfile(const SettingsBlock& block) {
    return block.Profiles[profileIndex(block.ProfileCurrent)];
}

std::u16string_view fieldText(const char16_t (&field)[TEXT_FIELD_UNITS]) {
    const std::u16string_view whole(field, TEXT_FIELD_UNITS);
    // Without a zero, find returns npos and substr then keeps all 260 units.
    return whole.substr(0, whole.find(u'\0'));
}

void setFieldText(char16_t (&field)[TEXT_FIELD_UNITS], std::u16string_view text) {
    const std::u16string_view kept = cutToUnits(text, TEXT_FIELD_UNITS - 1);
    // Clearing the tail matters because fields are compared and stored as raw bytes: leftovers of
    // a longer text would count as a change.
    std::fill(std::copy(kept.begin(), kept.end(), field), std::end(field), u'\0');
}

void clampIndexes(ProfileRecord& profile) {
    profile.Keymap = layerIndex(profile.Keymap);
}

void clampIndexes(SettingsBlock& block) {
    block.ProfileCurrent = profileIndex(block.ProfileCurrent);
    // Inactive profiles are corrected too, since a later ProfileCurrent may select them.
    for (ProfileRecord& profile : block.Profiles) {
        clampIndexes(profile);
    }
}

} // namespace vexa
