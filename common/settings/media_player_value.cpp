#include "common/settings/media_player_value.h"

#include "common/settings/media_catalogue.h"
#include "common/settings/settings_layout.h"
#include "platform/registry/registry.h"

#include <array>
#include <vector>

namespace vexa {

namespace {

// A name of at most 200 characters, its terminator, and room to tell a longer value apart.
constexpr std::size_t VALUE_BYTES = 2 * 202;

const std::string& headerKey() {
    return settingsLayout().keys().front().path;
}

std::string readName(platform::Registry& store, const char* valueName) {
    const std::optional<platform::RegistryKey> key = store.openKey(headerKey());
    if (!key) {
        return {};
    }
    std::array<std::uint8_t, VALUE_BYTES> buffer{};
    const platform::ReadResult read = key->readValue(valueName, buffer);
    if (read.status != platform::ReadStatus::Ok || read.type != platform::REG_SZ) {
        return {};
    }
    std::string name;
    for (std::size_t at = 0; at + 1 < read.size; at += 2) {
        const unsigned unit = buffer[at] | (buffer[at + 1] << 8);
        if (unit == 0) {
            break;
        }
        // A unit outside ASCII cannot be part of a bus name or a plain entry id.
        if (unit > 0x7F) {
            return {};
        }
        name.push_back(static_cast<char>(unit));
    }
    return isPlayerName(name) ? name : std::string();
}

bool writeName(platform::Registry& store, const char* valueName, const std::string& name) {
    if (!name.empty() && !isPlayerName(name)) {
        return false;
    }
    std::optional<platform::RegistryKey> key = store.openKey(headerKey(), platform::OpenMode::Create);
    if (!key) {
        return false;
    }
    std::vector<std::uint8_t> text;
    for (const char c : name) {
        text.push_back(static_cast<std::uint8_t>(c));
        text.push_back(0);
    }
    text.push_back(0);
    text.push_back(0);
    return key->writeValue(valueName, platform::REG_SZ, text);
}

} // namespace

std::string readMediaPlayer(platform::Registry& store) {
    return readName(store, MEDIA_PLAYER_VALUE);
}

bool writeMediaPlayer(platform::Registry& store, const std::string& name) {
    if (!name.empty() && !isPlayerName(name)) {
        return false;
    }
    if (readMediaPlayer(store) != name && !writeName(store, MEDIA_PLAYER_ENTRY_VALUE, {})) {
        return false;
    }
    return writeName(store, MEDIA_PLAYER_VALUE, name);
}

std::string readMediaPlayerEntry(platform::Registry& store) {
    return readName(store, MEDIA_PLAYER_ENTRY_VALUE);
}

bool writeMediaPlayerEntry(platform::Registry& store, const std::string& id) {
    return writeName(store, MEDIA_PLAYER_ENTRY_VALUE, id);
}

} // namespace vexa
