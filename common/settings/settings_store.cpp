#include "common/settings/settings_store.h"

#include "platform/registry/registry.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

namespace vexa {

namespace {

// A one-byte value holds the lowest byte of a 32-bit field, which is its first byte in memory.
static_assert(std::endian::native == std::endian::little);

constexpr const char* SETTINGS_KEY = "Software\\Ravezidurir\\Setting";

struct StoredField {
    const char* name;
    std::size_t offset;
    std::size_t width;
};

// Header values in their stored order; "Language" is set by the installation and only ever read.
constexpr StoredField LANGUAGE_FIELD{"Language", offsetof(SettingsBlock, Language), 4};
constexpr StoredField HEADER_FIELDS[] = {
    {"ProfileTotle", offsetof(SettingsBlock, ProfileTotle), 1},
    {"ProfileCurrent", offsetof(SettingsBlock, ProfileCurrent), 1},
    {"AutoSwitch", offsetof(SettingsBlock, AutoSwitch), 1},
    {"ShowScreen", offsetof(SettingsBlock, ShowScreen), 1},
    {"TrayIcon", offsetof(SettingsBlock, TrayIcon), 1},
    {"LightOption", offsetof(SettingsBlock, LightOption), 1},
    {"MediaOption", offsetof(SettingsBlock, MediaOption), 1},
    {"bCustomSwitch", offsetof(SettingsBlock, bCustomSwitch), 1},
    {"SwitchCode", offsetof(SettingsBlock, SwitchCode), 3},
};

// Profile values before the button records, offsets within the ProfileRecord.
constexpr StoredField PROFILE_FIELDS[] = {
    {"DeviceMode", offsetof(ProfileRecord, DeviceMode), 1},
    {"AutoSwitch", offsetof(ProfileRecord, AutoSwitch), 1},
    {"ButtonInfoChanged", offsetof(ProfileRecord, ButtonInfoChanged), 1},
    {"Keymap", offsetof(ProfileRecord, Keymap), 1},
    {"KeymapChanged", offsetof(ProfileRecord, KeymapChanged), 1},
    {"Name", offsetof(ProfileRecord, Name), sizeof(ProfileRecord::Name)},
    {"Exe", offsetof(ProfileRecord, Exe), sizeof(ProfileRecord::Exe)},
};

std::string profileKeyPath(int profile) {
    return std::string(SETTINGS_KEY) + "\\Profile" + std::to_string(profile);
}

struct ButtonName {
    char text[24];
};

ButtonName buttonValueName(int layer, int slot) {
    ButtonName name{};
    std::snprintf(name.text, sizeof name.text, "Layer%dButton%.3d", layer, slot);
    return name;
}

// Visits every stored value of one profile in the stored order, with the bytes it maps to.
template <typename Bytes, typename Visit>
void forEachProfileValue(Bytes profile, Visit visit) {
    for (const StoredField& field : PROFILE_FIELDS) {
        visit(field.name, profile.subspan(field.offset, field.width));
    }
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        for (int slot = 0; slot < KEY_COUNT; ++slot) {
            const std::size_t offset = offsetof(ProfileRecord, Buttons) +
                                       static_cast<std::size_t>(layer * KEY_COUNT + slot) * sizeof(ButtonRecord);
            visit(buttonValueName(layer, slot).text, profile.subspan(offset, sizeof(ButtonRecord)));
        }
    }
}

// A value that is missing, unreadable or longer than its field leaves the field zero, which it already is.
void readHeader(const platform::RegistryKey& key, std::span<std::uint8_t> image) {
    key.readValue(LANGUAGE_FIELD.name, image.subspan(LANGUAGE_FIELD.offset, LANGUAGE_FIELD.width));
    for (const StoredField& field : HEADER_FIELDS) {
        key.readValue(field.name, image.subspan(field.offset, field.width));
    }
}

void readProfile(const platform::RegistryKey& key, std::span<std::uint8_t> profile) {
    forEachProfileValue(profile,
                        [&key](const char* name, std::span<std::uint8_t> field) { key.readValue(name, field); });
}

// Makes every key of the layout exist, so that a first load leaves the whole layout behind.
void createMissingKeys(platform::Registry& registry) {
    bool complete = true;
    {
        platform::Registry::Transaction snapshot = registry.beginRead();
        complete = registry.openKey(SETTINGS_KEY).has_value();
        for (int profile = 0; complete && profile < PROFILE_COUNT; ++profile) {
            complete = registry.openKey(profileKeyPath(profile)).has_value();
        }
    }
    if (complete) {
        return;
    }
    platform::Registry::Transaction transaction = registry.beginWrite();
    registry.openKey(SETTINGS_KEY, platform::OpenMode::Create);
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        registry.openKey(profileKeyPath(profile), platform::OpenMode::Create);
    }
    transaction.commit();
}

} // namespace

SettingsBlock& programSettings() {
    static SettingsBlock settings{};
    return settings;
}

void LoadSettings(SettingsBlock& block, platform::Registry& registry) {
    std::memset(&block, 0, sizeof block);
    createMissingKeys(registry);
    const std::span<std::uint8_t> image(reinterpret_cast<std::uint8_t*>(&block), sizeof block);
    {
        // One snapshot: a save by the other program lands either wholly before this load or after it.
        platform::Registry::Transaction snapshot = registry.beginRead();
        if (const auto key = registry.openKey(SETTINGS_KEY)) {
            readHeader(*key, image);
        }
        for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
            if (const auto key = registry.openKey(profileKeyPath(profile))) {
                readProfile(*key, image.subspan(profileOffset(profile), sizeof(ProfileRecord)));
            }
        }
    }
    clampIndexes(block);
}

void SaveSettings(const SettingsBlock& block, platform::Registry& registry) {
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
    // The whole image lands at once or not at all. Values whose stored bytes are already equal are not
    // rewritten, which keeps the usual save (one key changed) small.
    platform::Registry::Transaction transaction = registry.beginWrite();
    if (auto key = registry.openKey(SETTINGS_KEY, platform::OpenMode::Create)) {
        for (const StoredField& field : HEADER_FIELDS) {
            key->writeValue(field.name, platform::REG_BINARY, image.subspan(field.offset, field.width));
        }
    }
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        if (auto key = registry.openKey(profileKeyPath(profile), platform::OpenMode::Create)) {
            forEachProfileValue(image.subspan(profileOffset(profile), sizeof(ProfileRecord)),
                                [&key](const char* name, std::span<const std::uint8_t> field) {
                                    key->writeValue(name, platform::REG_BINARY, field);
                                });
        }
    }
    transaction.commit();
}

void LoadSettings() {
    LoadSettings(programSettings(), platform::userRegistry());
}

void SaveSettings() {
    SaveSettings(programSettings(), platform::userRegistry());
}

} // namespace vexa
