#pragma once

// Where the settings image lies in the registry: one key for the header and one per profile, each with
// one binary value per field, in the order the values are stored.

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vexa {

struct StoredField {
    const char* name;
    std::size_t offset; // in the SettingsBlock
    std::size_t width;
    bool saved;        // "Language" is only ever read
    std::size_t index; // among all fields of the layout
    bool record;       // one of a profile's ButtonRecords
};

struct StoredKey {
    std::string path;
    std::vector<StoredField> fields; // in the stored order
    std::vector<StoredField> byName; // the same in name order, the order in which a key is read fastest
};

class SettingsLayout {
public:
    SettingsLayout();
    // The settings key, then "Profile0".."Profile9".
    std::span<const StoredKey> keys() const { return m_keys; }
    const StoredKey& profileKey(int profile) const { return m_keys[1 + static_cast<std::size_t>(profile)]; }
    std::size_t fieldCount() const { return m_fieldCount; }
    // The bytes of the SettingsBlock that no value is stored in, as (offset, length).
    std::span<const std::pair<std::size_t, std::size_t>> gaps() const { return m_gaps; }

private:
    std::vector<StoredKey> m_keys;
    std::size_t m_fieldCount = 0;
    std::vector<std::pair<std::size_t, std::size_t>> m_gaps;
};

const SettingsLayout& settingsLayout();

} // namespace vexa
