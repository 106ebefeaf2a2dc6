#pragma once

// The items of the preferences panel's player menu: the four window players (each enabled when it is
// installed), "Any player" (MediaOption 4 without a name: whichever desktop player is current), and the
// desktop's players, those running on the session bus first, then those whose installed desktop entry
// says they speak MPRIS, each once and by the name it shows to people.

#include "platform/media/media.h"
#include "platform/shell/desktop_entry.h"
#include "workbench/panels/media_players.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vexa {

inline constexpr char ANY_PLAYER_TEXT[] = "Any player";

// MediaOption, and for option 4 the desktop player it names ("MediaPlayer").
struct PlayerChoice {
    std::uint32_t option = 0;
    std::string player;
    bool operator==(const PlayerChoice&) const = default;
};

struct PlayerMenuItem {
    QString text;
    PlayerChoice choice;
    bool enabled = true;
};

using PlayerTexts = std::function<QString(const QString&, const QString&)>;

// The players the installed entries offer: an entry of a known player, or one started over the session
// bus (DBusActivatable) in an audio or video category, named by the last part of its id.
std::vector<platform::DesktopPlayer> installedDesktopPlayers(const std::vector<platform::InstalledEntry>& entries);

// At most `maxItems` items.
std::vector<PlayerMenuItem> playerMenuItems(const std::array<bool, PLAYER_COUNT>& installed, const PlayerTexts& texts,
                                            const std::vector<platform::DesktopPlayer>& running,
                                            const std::vector<platform::DesktopPlayer>& installedDesktop, int maxItems);

// What the panel's player box shows for `choice`, after a blank: a window player's name, "Any player",
// or a desktop player by the name it shows (`known`), else by its bus name; just the blank for an
// option outside 0..4.
QString choiceText(const PlayerChoice& choice, const PlayerTexts& texts,
                   const std::vector<platform::DesktopPlayer>& known);

} // namespace vexa
