#pragma once

// The media keys: PLAYPAUSE, STOP, PREVIOUS, NEXT and OPEN for the player chosen in the preferences
// (MediaOption, common/settings/media_catalogue.h). A player of options 0 to 3 is commanded through its
// window when that window is on the bus; otherwise the keys go to the desktop's current player over its
// session bus, and with no such player the system's media keys are tapped for whatever listens to them.
// Option 4 commands only the desktop player the preferences name ("MediaPlayer"), or the current one
// when they name none; any other option taps the media keys. The search key belongs here as well.

#include "common/settings/function_catalogue.h"
#include "lookout/key_actions.h"
#include "lookout/reg_path_key.h"
#include "platform/bus/bus.h"
#include "platform/desktop/window_commands.h"
#include "platform/media/media.h"
#include "platform/media/window_players.h"
#include "platform/shell/shell.h"

#include <cstdint>
#include <string>

namespace vexa {

struct MediaServices {
    KeyActions& keys;
    platform::Bus& bus;
    platform::Shell& shell;
    const RegistryRoots& registry;
    platform::WindowCommands& foreground;
    platform::WindowPlayerState& state;
    platform::DesktopPlayers& desktop;
    // The desktop player of option 4; empty: the current one.
    const std::string& chosenPlayer;
    const platform::EnvironmentLookup& environment;
};

class CMediaFunction {
public:
    explicit CMediaFunction(const MediaServices& services) : m_services(services) {}

    // PLAYPAUSE, STOP, PREVIOUS or NEXT for the player `mediaOption`.
    void MediaCommand(std::uint32_t mediaOption, FunctionCode code);
    void MediaOpen(std::uint32_t mediaOption);
    // The desktop's search: Windows key + F above version class 6, else the browser-search key.
    void Search(int osVersionClass);

private:
    platform::WindowPlayers WindowPlayers();
    void TapMediaKey(platform::MediaAction action);
    // Raises the desktop player `name`, or starts it from its desktop entry when it is not running.
    void OpenDesktopPlayer(const std::string& name);

    MediaServices m_services;
};

} // namespace vexa
