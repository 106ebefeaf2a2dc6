#pragma once

// Who this program runs as, for the checks that serve only the user's own programs: the peers of its
// sockets and the callers on the session bus.

#include <cstdint>

namespace vexa::platform {

// Whether `uid` is the user this process acts as: its effective uid, the one the kernel records for
// the connections it makes, so a peer of the same user compares equal.
bool isThisUser(std::uint32_t uid);

} // namespace vexa::platform
