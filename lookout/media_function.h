#pragma once

// Control of the media player chosen in the preferences (MediaOption 0 to 3): its main window is found
// by class and title and commanded by command messages, or by posted keystrokes for the one player that
// only answers keys. Any other choice injects the system's media keys. OPEN brings the player up or
// starts the program it registered. The search key belongs here as well.

#include "common/settings/function_catalogue.h"
#include "lookout/key_actions.h"
#include "lookout/reg_path_key.h"
#include "platform/bus/bus.h"
#include "platform/desktop/window_commands.h"
#include "platform/shell/shell.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa {

// MediaOption values.
inline constexpr std::uint32_t MEDIA_WMP = 0;
inline constexpr std::uint32_t MEDIA_ITUNES = 1;
inline constexpr std::uint32_t MEDIA_REALPLAYER = 2;
inline constexpr std::uint32_t MEDIA_WINAMP = 3;

// What outlives one call: Winamp has one command for play and one for pause, so Lookout alternates.
struct MediaPlayerState {
    bool winampPlaying = false;
};

struct MediaServices {
    KeyActions& keys;
    platform::Bus& bus;
    platform::Shell& shell;
    const RegistryRoots& registry;
    platform::WindowCommands& foreground;
    MediaPlayerState& state;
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
    platform::WindowHandle FindPlayer(std::uint32_t mediaOption) const;
    void SendCommand(platform::WindowHandle player, std::uint32_t mediaOption, FunctionCode code);
    void PostITunesKeys(platform::WindowHandle player, FunctionCode code);
    void PostKey(platform::WindowHandle player, std::uint32_t message, std::uint8_t vk, std::uint32_t lParam);
    void OpenWindowsMediaPlayer();
    void OpenRegisteredProgram(std::string_view key, std::string_view value, std::string_view mustContain,
                               bool fromCommand);

    MediaServices m_services;
};

// The program of a registered "open" command: the quoted part when the command starts with a quote (to
// the end when the quote is not closed), the part before the first quote otherwise, the whole value when
// it holds no quote.
std::string programOfCommand(std::string_view command);

// Case-insensitive (ASCII) substring test.
bool containsIgnoreCase(std::string_view text, std::string_view part);

} // namespace vexa
