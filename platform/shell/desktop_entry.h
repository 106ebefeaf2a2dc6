#pragma once

// Desktop entries (applications/*.desktop under the XDG data folders): how the desktop names the
// programs it knows.

#include "platform/shell/shell.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

// What one entry's [Desktop Entry] group says about the program it starts.
struct DesktopEntry {
    std::string type;
    std::string name;             // Name, the untranslated one
    std::string program;          // the first word of Exec, unquoted
    bool hidden = false;          // Hidden=true: the entry counts as deleted
    bool dbusActivatable = false; // DBusActivatable=true: the program is started over the session bus
    std::string categories;       // Categories, as written ("AudioVideo;Player;")
    std::string startupWmClass;   // StartupWMClass: the window class, or Wayland app id, of the program's windows
};

// An installed application entry and its desktop-entry id (its file name without ".desktop").
struct InstalledEntry {
    std::string id;
    DesktopEntry entry;
};

DesktopEntry parseDesktopEntry(std::string_view text);

// The data folders in the order they take precedence: XDG_DATA_HOME (else ~/.local/share), then those
// of XDG_DATA_DIRS (else /usr/local/share and /usr/share). Relative folders are ignored.
std::vector<std::filesystem::path> dataFolders(const EnvironmentLookup& environment);

// The Name of the application entry whose Exec runs `program`: its first word, looked for on PATH
// when it has no slash, names the same real file. An entry hides others of the same file name in
// folders of lower precedence. Nothing when no entry runs it.
std::optional<std::string> desktopEntryNameOf(const std::string& program, const EnvironmentLookup& environment);

// The installed application entry of the desktop-entry id `id` (a file name without ".desktop"): the
// file of that name in the folder of highest precedence, else an entry whose id ends in "." and `id`
// ("org.example.Player" for "player"), compared without regard to ASCII case. Nothing for an id that
// is not a plain file name, or when no entry counts (Type Application, not Hidden, with a Name).
std::optional<DesktopEntry> installedEntryOf(std::string_view id, const EnvironmentLookup& environment);

// Every application entry that counts, once per id (the folder of highest precedence wins), by id.
std::vector<InstalledEntry> installedApplications(const EnvironmentLookup& environment);

} // namespace vexa::platform
