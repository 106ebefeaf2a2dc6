#pragma once

// What the driver's listening sockets share: binding one in the device folder, and turning away peers of
// another user.

#include "platform/device/owned_fd.h"

#include <filesystem>
#include <string>

namespace vexa::driver {

// A non-blocking socket of `type` listening at `path`, which is replaced; invalid, with the reason in
// `error`, when it cannot be bound.
platform::OwnedFd listenAt(const std::filesystem::path& path, int type, std::string& error);

bool peerIsSameUser(int fd);

} // namespace vexa::driver
