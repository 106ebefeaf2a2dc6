#pragma once

// Where a compositor names the foreground window's program only by its app id (the wlroots
// foreign-toplevel protocol gives no process id), the automatic switch still needs the name of an executable to
// compare with the profiles' programs.

#include "platform/desktop/processes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

// What an application's desktop entry says about the program it runs.
struct AppEntry {
    std::string id;             // the entry's file name without ".desktop"
    std::string startupWmClass; // StartupWMClass
    std::string program;        // the first word of Exec, unquoted, with or without a folder
};

// An entry has the app id when its file name, its StartupWMClass (without regard to case, as window classes are
// compared) or the file name of its program is that id. The executable is the file name of the program of the
// first such entry that a running process runs, else the app id itself, which is how most programs without an
// entry name themselves.
// The desktop entries of the applications installed now, read when asked.
using AppEntrySource = std::function<std::vector<AppEntry>()>;

std::string executableOfAppId(std::string_view appId, const std::vector<AppEntry>& entries,
                              const std::vector<ProcessEntry>& processes);

} // namespace vexa::platform
