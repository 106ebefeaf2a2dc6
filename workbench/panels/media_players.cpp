/*
 * Keeps one table of players indexed by MediaOption, from which both the display text and the
 * installed check are drawn. installedPlayers runs the registry check on each row and returns its
 * flags in table order, so a flag's index is also the option value.
 */
#include "workbench/panels/media_players.h"

#include "platform/registry/registry.h"

#include <optional>

namespace vexa {
namespace {

struct PlayerRegistration {
    const char* textKey;
    const char* key;
    const char* value; // empty: the key's default value
};

// A row's place is the stored MediaOption, so moving a row would change which player an existing
// setting selects.
constexpr PlayerRegistration PLAYERS[PLAYER_COUNT] = {
    {"WINDOWS", "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", ""},
    {"ITUNES", "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "path"},
    {"REAL", "SOFTWARE\\Clients\\Media\\RealOne Player\\shell\\open\\command", ""},
    {"WINAMP", "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", ""},
};

// Up to 520 bytes are read; a value longer than that is a registration all the same.
constexpr std::size_t REGISTRATION_BYTES = 520;

bool registered(platform::Registry& machine, const PlayerRegistration& player) {
    const std::optional<platform::RegistryKey> key = machine.openKey(player.key);
    if (!key) {
        return false;
    }
    std::array<std::uint8_t, REGISTRATION_BYTES> buffer{};
    // Characters take two bytes here, so a value of size 2 with both bytes zero is only a
    // terminator and counts as empty.
    const platform::ReadResult read = key->readValue(player.value, buffer);
    if (read.status == platform::ReadStatus::TooLong) {
        return true;
    }
    // Not empty: its first character is not zero.
    return read.status == platform::ReadStatus::Ok && read.size >= 2 && (buffer[0] != 0 || buffer[1] != 0);
}

} // namespace

// There is no range check: `player` must be 0 to 3.
const char* playerTextKey(int player) {
    return PLAYERS[player].textKey;
}

QString playerText(std::uint32_t mediaOption, const std::function<QString(const QString&, const QString&)>& texts) {
    // The value is unsigned, so this one test keeps everything from 4 up away from the table.
    if (mediaOption >= static_cast<std::uint32_t>(PLAYER_COUNT)) {
        return QStringLiteral(" ");
    }
    return QLatin1Char(' ') + texts(QStringLiteral("OTHER"), QLatin1String(PLAYERS[mediaOption].textKey));
}

std::array<bool, PLAYER_COUNT> installedPlayers(platform::Registry& machine) {
    std::array<bool, PLAYER_COUNT> installed{};
    for (int n = 0; n < PLAYER_COUNT; ++n) {
        installed[n] = registered(machine, PLAYERS[n]);
    }
    return installed;
}

} // namespace vexa
