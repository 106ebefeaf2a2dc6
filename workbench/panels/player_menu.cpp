#include "workbench/panels/player_menu.h"

#include "common/settings/media_catalogue.h"
#include "common/text/ascii.h"
#include "workbench/panels/media_players.h"

#include <algorithm>

namespace vexa {

namespace {

// Entries of the common players and the last part of their MPRIS bus name.
struct KnownPlayer {
    const char* entryId; // lowered
    const char* busName;
};

constexpr KnownPlayer KNOWN_PLAYERS[] = {
    {"vlc", "vlc"},
    {"org.videolan.vlc", "vlc"},
    {"spotify", "spotify"},
    {"com.spotify.client", "spotify"},
    {"firefox", "firefox"},
    {"firefox-esr", "firefox"},
    {"chromium", "chromium"},
    {"mpv", "mpv"},
    {"org.gnome.rhythmbox3", "rhythmbox"},
    {"rhythmbox", "rhythmbox"},
    {"org.gnome.lollypop", "Lollypop"},
    {"org.kde.elisa", "elisa"},
    {"audacious", "audacious"},
    {"strawberry", "strawberry"},
    {"org.strawberrymusicplayer.strawberry", "strawberry"},
    {"clementine", "clementine"},
    {"org.gnome.totem", "totem"},
    {"io.github.celluloid_player.celluloid", "celluloid"},
};

bool playsMedia(const platform::DesktopEntry& entry) {
    const std::string& categories = entry.categories;
    return categories.find("Audio") != std::string::npos || categories.find("Video") != std::string::npos ||
           categories.find("Player") != std::string::npos;
}

std::string lastPart(const std::string& id) {
    const std::size_t dot = id.rfind('.');
    return dot == std::string::npos ? id : id.substr(dot + 1);
}

} // namespace

std::vector<platform::DesktopPlayer> installedDesktopPlayers(const std::vector<platform::InstalledEntry>& entries) {
    std::vector<platform::DesktopPlayer> players;
    for (const platform::InstalledEntry& installed : entries) {
        const std::string id = ascii::lowered(installed.id);
        const auto known = std::ranges::find_if(KNOWN_PLAYERS, [&id](const KnownPlayer& k) { return id == k.entryId; });
        std::string name;
        if (known != std::end(KNOWN_PLAYERS)) {
            name = known->busName;
        } else if (installed.entry.dbusActivatable && playsMedia(installed.entry)) {
            name = lastPart(installed.id);
        }
        if (isPlayerName(name)) {
            players.push_back({name, installed.entry.name});
        }
    }
    return players;
}

std::vector<PlayerMenuItem> playerMenuItems(const std::array<bool, PLAYER_COUNT>& installed, const PlayerTexts& texts,
                                            const std::vector<platform::DesktopPlayer>& running,
                                            const std::vector<platform::DesktopPlayer>& installedDesktop,
                                            int maxItems) {
    std::vector<PlayerMenuItem> items;
    for (int player = 0; player < PLAYER_COUNT; ++player) {
        items.push_back({texts(QStringLiteral("OTHER"), QLatin1String(playerTextKey(player))),
                         {static_cast<std::uint32_t>(player), {}},
                         installed[static_cast<std::size_t>(player)]});
    }
    items.push_back({QString::fromLatin1(ANY_PLAYER_TEXT), {MEDIA_LINUX, {}}, true});
    const auto add = [&items](const platform::DesktopPlayer& player) {
        const bool listed = std::ranges::any_of(items, [&player](const PlayerMenuItem& item) {
            return item.choice == PlayerChoice{MEDIA_LINUX, player.name};
        });
        if (!listed && isPlayerName(player.name)) {
            const std::string& shown = player.identity.empty() ? player.name : player.identity;
            items.push_back({QString::fromStdString(shown), {MEDIA_LINUX, player.name}, true});
        }
    };
    std::ranges::for_each(running, add);
    std::ranges::for_each(installedDesktop, add);
    if (static_cast<int>(items.size()) > maxItems) {
        items.resize(static_cast<std::size_t>(std::max(maxItems, 0)));
    }
    return items;
}

QString choiceText(const PlayerChoice& choice, const PlayerTexts& texts,
                   const std::vector<platform::DesktopPlayer>& known) {
    if (choice.option != MEDIA_LINUX) {
        return playerText(choice.option, texts);
    }
    if (choice.player.empty()) {
        return QLatin1Char(' ') + QString::fromLatin1(ANY_PLAYER_TEXT);
    }
    const auto found = std::ranges::find_if(known, [&choice](const platform::DesktopPlayer& player) {
        return player.name == choice.player && !player.identity.empty();
    });
    return QLatin1Char(' ') + QString::fromStdString(found != known.end() ? found->identity : choice.player);
}

} // namespace vexa
