#pragma once

// The media players the media keys command. Three backends, one per file: players found by their main
// window on the message bus (window_players.h), players of the desktop's session bus that speak MPRIS
// (mpris_players.h), and the system's media keys for whatever player listens to them (media_key_taps.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

enum class MediaAction { PlayPause, Stop, Previous, Next };

// A player the desktop knows: running on the session bus, or installed with a desktop entry.
struct DesktopPlayer {
    std::string name;     // the last part of its bus name, without an instance suffix
    std::string identity; // the name it shows to people
    bool operator==(const DesktopPlayer&) const = default;
};

// The players of the session bus. Nothing here waits for a player: calls are sent and their answers
// (or their time-outs) come later, so a hung or vanished player never holds up the next key.
class DesktopPlayers {
public:
    virtual ~DesktopPlayers() = default;

    // Sends the action to the player `name` (empty: the current player). False when there is no such
    // player on the bus.
    virtual bool command(MediaAction action, std::string_view name) = 0;
    // Brings the player up; false when it is not running.
    virtual bool raise(std::string_view name) = 0;
    // The desktop entry the player `name` gave while it ran, when it has run since this program started
    // or one was remembered from an earlier run.
    virtual std::optional<std::string> desktopEntry(std::string_view name) const = 0;
    // The players running now, in the order they appeared.
    virtual std::vector<DesktopPlayer> running() const = 0;
};

} // namespace vexa::platform
