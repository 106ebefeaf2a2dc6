#include "common/settings/settings_store.h"

#include "platform/registry/registry.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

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

// Header values in their stored order. "Language" comes first: it is set by the installation and only
// ever read, so a save writes the others.
constexpr StoredField HEADER_FIELDS[] = {
    {"Language", offsetof(SettingsBlock, Language), 4},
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

// Every value of a profile key in the stored order: the fields, then "Layer%dButton%.3d" for each layer
// and slot, with where each lies in the ProfileRecord.
class ProfileLayout {
public:
    ProfileLayout() : m_fields(std::begin(PROFILE_FIELDS), std::end(PROFILE_FIELDS)) {
        for (int layer = 0; layer < LAYER_COUNT; ++layer) {
            for (int slot = 0; slot < KEY_COUNT; ++slot) {
                const auto index = static_cast<std::size_t>(layer * KEY_COUNT + slot);
                std::snprintf(m_buttonNames[index].data(), m_buttonNames[index].size(), "Layer%dButton%.3d", layer,
                              slot);
                m_fields.push_back({m_buttonNames[index].data(),
                                    offsetof(ProfileRecord, Buttons) + index * sizeof(ButtonRecord),
                                    sizeof(ButtonRecord)});
            }
        }
    }
    std::span<const StoredField> fields() const { return m_fields; }

private:
    std::array<std::array<char, 16>, LAYER_COUNT * KEY_COUNT> m_buttonNames{};
    std::vector<StoredField> m_fields;
};

std::span<const StoredField> profileLayout() {
    static const ProfileLayout layout;
    return layout.fields();
}

// Reads the fields from one key in a single pass. A value that is missing, unreadable or longer than its
// field leaves the field zero, which it already is.
void readFields(const platform::RegistryKey& key, std::span<const StoredField> fields, std::span<std::uint8_t> bytes) {
    std::vector<platform::ValueRead> reads;
    reads.reserve(fields.size());
    for (const StoredField& field : fields) {
        reads.push_back({field.name, bytes.subspan(field.offset, field.width), {}});
    }
    key.readValues(reads);
}

// Returns whether every value was written.
bool writeFields(platform::Registry& registry, const std::string& path, std::span<const StoredField> fields,
                 std::span<const std::uint8_t> bytes) {
    auto key = registry.openKey(path, platform::OpenMode::Create);
    if (!key) {
        return false;
    }
    bool written = true;
    for (const StoredField& field : fields) {
        written =
            key->writeValue(field.name, platform::REG_BINARY, bytes.subspan(field.offset, field.width)) && written;
    }
    return written;
}

void reportUnsaved() {
    std::fputs("vexa: the settings were not saved completely: the settings store cannot be written\n", stderr);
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
        snapshot.commit();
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
        // Reads outside a snapshot could mix two saves; an unreadable store loads as an empty one.
        if (!snapshot.active()) {
            return;
        }
        if (const auto key = registry.openKey(SETTINGS_KEY)) {
            readFields(*key, HEADER_FIELDS, image);
        }
        for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
            if (const auto key = registry.openKey(profileKeyPath(profile))) {
                readFields(*key, profileLayout(), image.subspan(profileOffset(profile), sizeof(ProfileRecord)));
            }
        }
        snapshot.commit();
    }
    clampIndexes(block);
}

void SaveSettings(const SettingsBlock& block, platform::Registry& registry) {
    const std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
    // The whole image lands at once or not at all. Values whose stored bytes are already equal are not
    // rewritten, which keeps the usual save (one key changed) small.
    platform::Registry::Transaction transaction = registry.beginWrite();
    // Writing value by value outside one transaction could leave half a save behind.
    if (!transaction.active()) {
        reportUnsaved();
        return;
    }
    bool written = writeFields(registry, SETTINGS_KEY, std::span(HEADER_FIELDS).subspan(1), image);
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        written = writeFields(registry, profileKeyPath(profile), profileLayout(),
                              image.subspan(profileOffset(profile), sizeof(ProfileRecord))) &&
                  written;
    }
    // A value that could not be written is skipped and the rest is still saved, but the user is told.
    if (!transaction.commit() || !written) {
        reportUnsaved();
    }
}

void LoadSettings() {
    LoadSettings(programSettings(), platform::userRegistry());
}

void SaveSettings() {
    SaveSettings(programSettings(), platform::userRegistry());
}

} // namespace vexa
