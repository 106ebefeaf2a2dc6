#include "common/settings/settings_layout.h"

#include "common/settings/settings_block.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vexa {

namespace {

constexpr const char* SETTINGS_KEY = "Software\\Ravezidurir\\Setting";

// The offset counts from the SettingsBlock in HEADER_FIELDS and from the ProfileRecord in
// PROFILE_FIELDS.
struct FieldSpec {
    const char* name;
    std::size_t offset;
    std::size_t width;
    bool saved = true;
};

// Header values in their stored order. "Language" comes first: it is set by the installation and only
// ever read, so a save writes the others.
constexpr FieldSpec HEADER_FIELDS[] = {
    {"Language", offsetof(SettingsBlock, Language), 4, false},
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
constexpr FieldSpec PROFILE_FIELDS[] = {
    {"DeviceMode", offsetof(ProfileRecord, DeviceMode), 1},
    {"AutoSwitch", offsetof(ProfileRecord, AutoSwitch), 1},
    {"ButtonInfoChanged", offsetof(ProfileRecord, ButtonInfoChanged), 1},
    {"Keymap", offsetof(ProfileRecord, Keymap), 1},
    {"KeymapChanged", offsetof(ProfileRecord, KeymapChanged), 1},
    {"Name", offsetof(ProfileRecord, Name), sizeof(ProfileRecord::Name)},
    {"Exe", offsetof(ProfileRecord, Exe), sizeof(ProfileRecord::Exe)},
};

// "Layer%dButton%.3d" for each layer and slot, layer-major like the records; shared by all profiles.
using ButtonNames = std::array<std::array<char, 16>, LAYER_COUNT * KEY_COUNT>;

// The layout keeps bare pointers to these names, so they live in a static array that is never
// changed once made.
const ButtonNames& buttonNames() {
    static const ButtonNames names = [] {
        ButtonNames made{};
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int slot = 0; slot < KEY_COUNT; ++slot) {
                auto& name = made[static_cast<std::size_t>(layer * KEY_COUNT + slot)];
                // Layer 1, slot 5 gives entry 115, "Layer1Button005": 15 characters and the
                // terminator, which fill the 16 bytes exactly.
                std::snprintf(name.data(), name.size(), "Layer%dButton%.3d", layer, slot);
            }
        }
        return made;
    }();
    return names;
}

} // namespace

SettingsLayout::SettingsLayout() {
    auto add = [this](StoredKey& key, const char* name, std::size_t offset, std::size_t width, bool saved,
                      bool record = false) {
        key.fields.push_back({name, offset, width, saved, m_fieldCount++, record});
    };
    StoredKey& header = m_keys.emplace_back(StoredKey{SETTINGS_KEY, {}, {}});
    for (const FieldSpec& field : HEADER_FIELDS) {
        add(header, field.name, field.offset, field.width, field.saved);
    }
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        StoredKey& key =
            m_keys.emplace_back(StoredKey{std::string(SETTINGS_KEY) + "\\Profile" + std::to_string(profile), {}, {}});
        const std::size_t base = profileOffset(profile);
        for (const FieldSpec& field : PROFILE_FIELDS) {
            add(key, field.name, base + field.offset, field.width, field.saved);
        }
        for (std::size_t button = 0; button < buttonNames().size(); ++button) {
            add(key, buttonNames()[button].data(),
                base + offsetof(ProfileRecord, Buttons) + button * sizeof(ButtonRecord), sizeof(ButtonRecord), true,
                true);
        }
    }
    std::vector<StoredField> byOffset;
    for (StoredKey& key : m_keys) {
        byOffset.insert(byOffset.end(), key.fields.begin(), key.fields.end());
        key.byName = key.fields;
        std::sort(key.byName.begin(), key.byName.end(), [](const StoredField& a, const StoredField& b) {
            return platform::compareIgnoreAsciiCase(a.name, b.name) < 0;
        });
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const StoredField& a, const StoredField& b) { return a.offset < b.offset; });
    std::size_t covered = 0;
    for (const StoredField& field : byOffset) {
        if (field.offset > covered) {
            m_gaps.emplace_back(covered, field.offset - covered);
        }
        covered = field.offset + field.width;
    }
    if (covered < sizeof(SettingsBlock)) {
        m_gaps.emplace_back(covered, sizeof(SettingsBlock) - covered);
    }
}

const SettingsLayout& settingsLayout() {
    static const SettingsLayout layout;
    return layout;
}

} // namespace vexa
