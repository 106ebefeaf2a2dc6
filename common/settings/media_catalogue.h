#pragma once

// The media players the media keys can control, as MediaOption numbers them, read by Lookout (which
// commands them) and Workbench (which offers them in the preferences). Options 0 to 3 are players found
// by their main window and started from what they registered in the machine store; option 4 is a player
// of the desktop's session bus, named by the text value "MediaPlayer" beside the settings header.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vexa {

inline constexpr std::uint32_t MEDIA_WMP = 0;
inline constexpr std::uint32_t MEDIA_ITUNES = 1;
inline constexpr std::uint32_t MEDIA_REALPLAYER = 2;
inline constexpr std::uint32_t MEDIA_WINAMP = 3;
inline constexpr std::uint32_t MEDIA_LINUX = 4;

// The players of options 0 to 3.
inline constexpr int WINDOW_PLAYER_COUNT = 4;

struct WindowPlayerEntry {
    const char* textKey;            // its name's key in the section OTHER
    const char* registrationKey;    // under the machine's root
    const char* registrationValue;  // empty: the key's default value
    const char* programMustContain; // nullptr: the value is a path to expand, not checked
    bool registrationIsCommand;     // the value is an "open" command line, not a path
};

// The entry of option 0..3; nothing for any other option.
std::optional<WindowPlayerEntry> windowPlayer(std::uint32_t mediaOption);

// The value of HKCU\Software\Ravezidurir\Setting that names the desktop player of option 4: the last
// part of its bus name, "org.mpris.MediaPlayer2.<name>". Empty: whichever player is current.
inline constexpr char MEDIA_PLAYER_VALUE[] = "MediaPlayer";

// The value beside it that keeps the desktop-entry id the named player gave when Lookout last saw it
// run, so that Open can start it after Lookout restarts. An id is stored only in the form of a player name
// (isPlayerName), which every plain id has ("vlc", "org.example.Player"); emptied when the player changes.
inline constexpr char MEDIA_PLAYER_ENTRY_VALUE[] = "MediaPlayerEntry";

// Whether `name` can stand in a bus name: elements of letters, digits, '_' and '-' joined by dots, at
// most 200 characters. Anything else read from the store counts as no choice.
bool isPlayerName(std::string_view name);

} // namespace vexa
