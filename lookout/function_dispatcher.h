#pragma once

// The function dispatcher: turns each event word of the driver into the action assigned to the key.
// ProcessMouseEvent handles the control words, ends repeating macros and finds the key slot of a press;
// ExecuteButton runs the function of the slot's record in the active layer of the active profile.

#include "common/settings/settings_block.h"
#include "lookout/key_actions.h"
#include "lookout/macro_player.h"
#include "lookout/media_function.h"
#include "lookout/profile_switcher.h"
#include "lookout/reg_path_key.h"
#include "lookout/services.h"
#include "lookout/stop_request.h"
#include "lookout/window_timers.h"
#include "platform/bus/bus.h"
#include "platform/desktop/window_commands.h"
#include "platform/input/input.h"
#include "platform/loop/loop.h"
#include "platform/media/media.h"
#include "platform/shell/shell.h"

#include <cstdint>
#include <string>

namespace vexa {

// What the key functions act on. `settings` is the program-wide image, read at each event.
struct FunctionEnvironment {
    platform::Input& input;
    platform::Loop& loop;
    platform::Shell& shell;
    platform::Bus& bus;
    RegistryRoots registry;
    platform::WindowCommands& foreground;
    WindowTimers& timers;
    TrayIcon& tray;
    KeyDownload& keys;
    ProfileSwitcher& switcher;
    const SettingsBlock& settings;
    int osVersionClass;
    const StopRequest& stop;
    // The players of the desktop's session bus, and the one the preferences name ("MediaPlayer").
    platform::DesktopPlayers& desktopPlayers;
    const std::string& chosenPlayer;
    // Where installed desktop entries are looked for.
    platform::EnvironmentLookup environment = platform::processEnvironmentValue;
};

class CFunctionDispatcher : public FunctionDispatcher {
public:
    explicit CFunctionDispatcher(const FunctionEnvironment& environment);

    void ProcessMouseEvent(std::uint32_t eventWord) override;
    // Runs the function of `record`, which came from key slot `slot` (0..109).
    void ExecuteButton(ButtonRecord record, int slot);

    // The macro player, which also answers the macro timers of the main window.
    CMacroPlayer& macros() { return m_macros; }

private:
    bool ControlWord(std::uint32_t word);

    FunctionEnvironment m_environment;
    KeyActions m_keys;
    CMacroPlayer m_macros;
    platform::WindowPlayerState m_media;
};

} // namespace vexa
