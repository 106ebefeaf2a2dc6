#include "common/settings/media_catalogue.h"

namespace vexa {

namespace {

constexpr WindowPlayerEntry WINDOW_PLAYERS[WINDOW_PLAYER_COUNT] = {
    {"WINDOWS", "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\wmplayer.exe", "", nullptr, false},
    {"ITUNES", "SOFTWARE\\Apple Computer, Inc.\\iPod\\RegisteredApps\\4", "path", "iTunes", false},
    {"REAL", "SOFTWARE\\Clients\\Media\\RealOne Player\\shell\\open\\command", "", "realplay", true},
    {"WINAMP", "SOFTWARE\\Classes\\Winamp.File\\shell\\open\\command", "", "winamp", true},
};

constexpr std::size_t MAX_PLAYER_NAME = 200;

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

std::optional<WindowPlayerEntry> windowPlayer(std::uint32_t mediaOption) {
    if (mediaOption >= static_cast<std::uint32_t>(WINDOW_PLAYER_COUNT)) {
        return std::nullopt;
    }
    return WINDOW_PLAYERS[mediaOption];
}

bool isPlayerName(std::string_view name) {
    if (name.empty() || name.size() > MAX_PLAYER_NAME || name.front() == '.' || name.back() == '.') {
        return false;
    }
    for (std::size_t at = 0; at < name.size(); ++at) {
        const bool emptyElement = name[at] == '.' && name[at + 1] == '.';
        if (emptyElement || (name[at] != '.' && !isNameCharacter(name[at]))) {
            return false;
        }
    }
    return true;
}

} // namespace vexa
