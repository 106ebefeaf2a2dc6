#pragma once

// The window players (common/settings/media_catalogue.h) as the preferences panel offers them, and
// whether each is installed: a player counts as installed when its registration value in the machine
// store is a text that is not empty.

#include "common/settings/media_catalogue.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace vexa {
namespace platform {
class Registry;
}

inline constexpr int PLAYER_COUNT = WINDOW_PLAYER_COUNT;

// The key of each player's (OTHER, ...) text: WINDOWS, ITUNES, REAL, WINAMP.
const char* playerTextKey(int player);

// " " and the player's name for MediaOption 0..3; just " " for any other value.
QString playerText(std::uint32_t mediaOption, const std::function<QString(const QString&, const QString&)>& texts);

std::array<bool, PLAYER_COUNT> installedPlayers(platform::Registry& machine);

} // namespace vexa
