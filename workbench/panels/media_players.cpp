#include "workbench/panels/media_players.h"

#include "common/settings/media_catalogue.h"
#include "platform/registry/registry.h"

#include <optional>

namespace vexa {
namespace {

// Up to 520 bytes are read; a value longer than that is a registration all the same.
constexpr std::size_t REGISTRATION_BYTES = 520;

bool registered(platform::Registry& machine, const WindowPlayerEntry& player) {
    const std::optional<platform::RegistryKey> key = machine.openKey(player.registrationKey);
    if (!key) {
        return false;
    }
    std::array<std::uint8_t, REGISTRATION_BYTES> buffer{};
    const platform::ReadResult read = key->readValue(player.registrationValue, buffer);
    if (read.status == platform::ReadStatus::TooLong) {
        return true;
    }
    // Not empty: its first character is not zero.
    return read.status == platform::ReadStatus::Ok && read.size >= 2 && (buffer[0] != 0 || buffer[1] != 0);
}

} // namespace

const char* playerTextKey(int player) {
    return windowPlayer(static_cast<std::uint32_t>(player))->textKey;
}

QString playerText(std::uint32_t mediaOption, const std::function<QString(const QString&, const QString&)>& texts) {
    const std::optional<WindowPlayerEntry> player = windowPlayer(mediaOption);
    if (!player) {
        return QStringLiteral(" ");
    }
    return QLatin1Char(' ') + texts(QStringLiteral("OTHER"), QLatin1String(player->textKey));
}

std::array<bool, PLAYER_COUNT> installedPlayers(platform::Registry& machine) {
    std::array<bool, PLAYER_COUNT> installed{};
    for (int n = 0; n < PLAYER_COUNT; ++n) {
        installed[n] = registered(machine, *windowPlayer(static_cast<std::uint32_t>(n)));
    }
    return installed;
}

} // namespace vexa
