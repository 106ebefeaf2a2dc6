#pragma once

// Where the driver's sockets live: the folder "devices" of the runtime folder, under the same rule
// (runtime_dir.h): the user's own, mode 0700, created when missing.

#include "platform/runtime/runtime_dir.h"

#include <filesystem>
#include <optional>

namespace vexa::platform {

PrivateFolder deviceFolder();
std::optional<std::filesystem::path> deviceDirectory();

} // namespace vexa::platform
