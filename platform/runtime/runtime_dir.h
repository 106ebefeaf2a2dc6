#pragma once

// The private folder of the user's running programs: message bus sockets, named mutexes and the
// driver's device socket all live in "$XDG_RUNTIME_DIR/vexa".

#include <filesystem>
#include <optional>

namespace vexa::platform {

// Creates the folder (mode 0700) when missing. Returns nothing when it cannot be made private to the
// user: a folder owned by someone else, a symbolic link or a folder open to others is never used.
std::optional<std::filesystem::path> runtimeDirectory();

} // namespace vexa::platform
