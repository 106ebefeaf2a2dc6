#pragma once

// The private folder of the user's running programs: message bus sockets, named mutexes and the
// driver's sockets all live in it. It is "$XDG_RUNTIME_DIR/vexa", or "vexa-<uid>/vexa" in the temporary
// folder when XDG_RUNTIME_DIR is not set, so that it is always the user's own.

#include "platform/runtime/private_folder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

// The runtime folder, or its sub-folder `subfolder`, each created with mode 0700 when missing. Only a
// folder of this user is used: a symbolic link, a file or a folder of someone else is refused, and a
// folder open to others is made private first. XDG_RUNTIME_DIR itself is the session's: it is never
// created here, and one of another user is refused.
PrivateFolder runtimeFolder(std::string_view subfolder = {});

// The runtime folder, or nothing when it cannot be had.
std::optional<std::filesystem::path> runtimeDirectory();

} // namespace vexa::platform
