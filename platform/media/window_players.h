#pragma once

// The four players of MediaOption 0 to 3, found by the class or title of their main window on the
// message bus and commanded by command messages, or by posted keystrokes for the one player that only
// answers keys. OPEN brings the player up or starts the program it registered in the machine store.

#include "platform/bus/bus.h"
#include "platform/desktop/window_commands.h"
#include "platform/media/media.h"
#include "platform/shell/shell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vexa::platform {

// What outlives one call: Winamp has one command for play and one for pause, so the two alternate.
struct WindowPlayerState {
    bool winampPlaying = false;
};

struct WindowPlayerServices {
    Bus& bus;
    Shell& shell;
    WindowCommands& foreground;
    // A text value of the machine's store; empty when missing. An empty value name is the default value.
    std::function<std::string(std::string_view key, std::string_view value)> machineString;
    // Waits on the program's loop, as the player's keystrokes need.
    std::function<void(std::uint32_t ms)> wait;
    WindowPlayerState& state;
};

// Where a player registered the program that starts it (see common/settings/media_catalogue.h).
struct WindowPlayerRegistration {
    std::string_view key;
    std::string_view value;  // empty: the key's default value
    const char* mustContain; // nullptr: a path whose %NAME% references are expanded
    bool isCommand;          // an "open" command line whose program is taken
};

class WindowPlayers {
public:
    explicit WindowPlayers(const WindowPlayerServices& services) : m_services(services) {}

    // Whether the window of the player `mediaOption` (0..3) is on the bus.
    bool running(std::uint32_t mediaOption) const { return FindPlayer(mediaOption) != 0; }
    // False, and nothing sent, when the player's window is not found.
    bool command(std::uint32_t mediaOption, MediaAction action);
    void open(std::uint32_t mediaOption, const WindowPlayerRegistration& registration);

private:
    WindowHandle FindPlayer(std::uint32_t mediaOption) const;
    void SendCommand(WindowHandle player, std::uint32_t mediaOption, MediaAction action);
    void PostITunesKeys(WindowHandle player, MediaAction action);
    void PostKey(WindowHandle player, std::uint32_t message, std::uint8_t vk, std::uint32_t lParam);
    void OpenWindowsMediaPlayer(const WindowPlayerRegistration& registration);
    void OpenRegisteredProgram(const WindowPlayerRegistration& registration);

    WindowPlayerServices m_services;
};

// The program of a registered "open" command: the quoted part when the command starts with a quote (to
// the end when the quote is not closed), the part before the first quote otherwise, the whole value when
// it holds no quote.
std::string programOfCommand(std::string_view command);

// Case-insensitive (ASCII) substring test.
bool containsIgnoreCase(std::string_view text, std::string_view part);

} // namespace vexa::platform
