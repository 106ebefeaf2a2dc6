#pragma once

// The settings image: one flat, fixed-size block that both programs keep in memory, copy, compare and
// store as raw bytes. Every offset below is part of the stored format (registry values, profile files),
// so each one is pinned by a static_assert.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa {

inline constexpr int PROFILE_COUNT = 10;
inline constexpr int LAYER_COUNT = 3;
inline constexpr int KEY_COUNT = 110;
inline constexpr int MACRO_MAX_EVENTS = 256;
inline constexpr std::uint8_t DELAY_KEY = 0xFF;

// Texts are UTF-16LE, zero-terminated within their field: at most 259 units and the terminator.
inline constexpr int TEXT_FIELD_UNITS = 260;

// ButtonRecord::RepeatMode
inline constexpr std::uint32_t REPEAT_COUNT = 0;
inline constexpr std::uint32_t REPEAT_WHILE_HELD = 1;
inline constexpr std::uint32_t REPEAT_TOGGLE = 2;

struct MacroEvent {
    std::uint8_t Key;   // virtual-key code; 1, 2, 4 mouse buttons; DELAY_KEY a pause
    std::uint8_t Value; // key or button: 0 press, other release; pause: units of 50 ms
};

struct ButtonRecord {
    std::uint8_t FunctionCode;
    std::uint8_t Reserved1[3];
    std::uint32_t RecordDelays;
    std::uint32_t RepeatDelayOn;
    std::uint32_t RepeatMode;
    std::uint32_t RepeatDelayIndex;
    std::uint32_t RepeatCount;
    std::uint16_t EventCount;
    MacroEvent Events[MACRO_MAX_EVENTS];
    char16_t ProgramPath[TEXT_FIELD_UNITS];
    char16_t ProgramTitle[TEXT_FIELD_UNITS];
    std::uint8_t Reserved2[2];
    std::int32_t TargetProfile;
    std::int32_t TargetLayer;
    std::uint32_t ShowNotice;
};

struct ProfileRecord {
    std::uint32_t DeviceMode;
    char16_t Name[TEXT_FIELD_UNITS];
    char16_t Exe[TEXT_FIELD_UNITS];
    std::uint32_t AutoSwitch;
    ButtonRecord Buttons[LAYER_COUNT][KEY_COUNT]; // layer-major
    std::uint32_t ButtonInfoChanged;
    std::uint32_t Keymap; // the profile's current layer
    std::uint32_t KeymapChanged;
};

// The header slots from ProfileTotle to bCustomSwitch are 32-bit, but only their lowest byte is stored.
struct SettingsBlock {
    std::uint32_t Language;
    std::uint32_t ProfileTotle;
    std::uint32_t ProfileCurrent;
    std::uint32_t AutoSwitch;
    std::uint32_t ShowScreen;
    std::uint32_t TrayIcon;
    std::uint32_t LightOption;
    std::uint32_t MediaOption;
    std::uint32_t bCustomSwitch;
    std::uint8_t SwitchCode[3]; // first modifier, second modifier (0 none, 1 Ctrl, 2 Shift, 3 Alt), key
    std::uint8_t Padding;
    ProfileRecord Profiles[PROFILE_COUNT];
};

static_assert(sizeof(MacroEvent) == 2);
static_assert(offsetof(MacroEvent, Key) == 0);
static_assert(offsetof(MacroEvent, Value) == 1);

static_assert(sizeof(ButtonRecord) == 1592);
static_assert(offsetof(ButtonRecord, FunctionCode) == 0);
static_assert(offsetof(ButtonRecord, Reserved1) == 1);
static_assert(offsetof(ButtonRecord, RecordDelays) == 4);
static_assert(offsetof(ButtonRecord, RepeatDelayOn) == 8);
static_assert(offsetof(ButtonRecord, RepeatMode) == 12);
static_assert(offsetof(ButtonRecord, RepeatDelayIndex) == 16);
static_assert(offsetof(ButtonRecord, RepeatCount) == 20);
static_assert(offsetof(ButtonRecord, EventCount) == 24);
static_assert(offsetof(ButtonRecord, Events) == 26);
static_assert(offsetof(ButtonRecord, ProgramPath) == 538);
static_assert(offsetof(ButtonRecord, ProgramTitle) == 1058);
static_assert(offsetof(ButtonRecord, Reserved2) == 1578);
static_assert(offsetof(ButtonRecord, TargetProfile) == 1580);
static_assert(offsetof(ButtonRecord, TargetLayer) == 1584);
static_assert(offsetof(ButtonRecord, ShowNotice) == 1588);

static_assert(sizeof(ProfileRecord) == 526420);
static_assert(offsetof(ProfileRecord, DeviceMode) == 0);
static_assert(offsetof(ProfileRecord, Name) == 4);
static_assert(offsetof(ProfileRecord, Exe) == 524);
static_assert(offsetof(ProfileRecord, AutoSwitch) == 1044);
static_assert(offsetof(ProfileRecord, Buttons) == 1048);
static_assert(offsetof(ProfileRecord, ButtonInfoChanged) == 526408);
static_assert(offsetof(ProfileRecord, Keymap) == 526412);
static_assert(offsetof(ProfileRecord, KeymapChanged) == 526416);

static_assert(sizeof(SettingsBlock) == 5264240);
static_assert(offsetof(SettingsBlock, Language) == 0);
static_assert(offsetof(SettingsBlock, ProfileTotle) == 4);
static_assert(offsetof(SettingsBlock, ProfileCurrent) == 8);
static_assert(offsetof(SettingsBlock, AutoSwitch) == 12);
static_assert(offsetof(SettingsBlock, ShowScreen) == 16);
static_assert(offsetof(SettingsBlock, TrayIcon) == 20);
static_assert(offsetof(SettingsBlock, LightOption) == 24);
static_assert(offsetof(SettingsBlock, MediaOption) == 28);
static_assert(offsetof(SettingsBlock, bCustomSwitch) == 32);
static_assert(offsetof(SettingsBlock, SwitchCode) == 36);
static_assert(offsetof(SettingsBlock, Padding) == 39);
static_assert(offsetof(SettingsBlock, Profiles) == 40);

// Byte offsets of the stored format, for code that works on raw bytes.
constexpr std::size_t profileOffset(int profile) {
    return offsetof(SettingsBlock, Profiles) + static_cast<std::size_t>(profile) * sizeof(ProfileRecord);
}
constexpr std::size_t buttonOffset(int profile, int layer, int slot) {
    return profileOffset(profile) + offsetof(ProfileRecord, Buttons) +
           static_cast<std::size_t>(layer * KEY_COUNT + slot) * sizeof(ButtonRecord);
}
static_assert(profileOffset(1) == 40 + 526420);
static_assert(buttonOffset(0, 1, 2) == 40 + 1048 + (110 + 2) * 1592);

// The record of slot k in the current layer (Keymap) of profile p.
ButtonRecord& currentRecord(SettingsBlock& block, int profile, int slot);
const ButtonRecord& currentRecord(const SettingsBlock& block, int profile, int slot);

// The record of slot k in the current layer of the active profile (ProfileCurrent).
ButtonRecord& activeRecord(SettingsBlock& block, int slot);
const ButtonRecord& activeRecord(const SettingsBlock& block, int slot);

// The index of the active profile and of a profile's current layer: ProfileCurrent and Keymap, or 0 when
// they are out of range.
int activeProfileIndex(const SettingsBlock& block);
int currentLayerIndex(const ProfileRecord& profile);

// The active profile (ProfileCurrent).
ProfileRecord& activeProfile(SettingsBlock& block);
const ProfileRecord& activeProfile(const SettingsBlock& block);

// A text field up to its terminating zero, or the whole field when a damaged record has none.
std::u16string_view fieldText(const char16_t (&field)[TEXT_FIELD_UNITS]);

// Stores `text` cut to 259 units (one fewer rather than half a surrogate pair) with its terminating zero;
// the rest of the field is zero.
void setFieldText(char16_t (&field)[TEXT_FIELD_UNITS], std::u16string_view text);

// Brings every index the image holds into range, so that no damaged store can make the code address
// outside the arrays: a ProfileCurrent outside 0..9 or a Keymap outside 0..2 becomes 0.
void clampIndexes(SettingsBlock& block);
// The same for one profile, wherever it came from: a Keymap outside 0..2 becomes 0.
void clampIndexes(ProfileRecord& profile);

} // namespace vexa
