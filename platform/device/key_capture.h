#pragma once

// The driver's key capture: beside the device's socket, "StandardVexa.capture" in the device folder, where
// a program of the same user watches the keys of the real keyboard that the driver has taken, for as long
// as its connection stays open. Watching takes nothing away: every key still reaches the system and the
// device's reader as before. The driver greets a connection with GREETING only while it holds a keyboard,
// and closes it at once otherwise; a greeted connection then carries one datagram per key event of that
// keyboard, a 32-bit word each, until either side closes it (the driver does when it lets the keyboard
// go). The simulated keyboard's keys are never sent.

#include "platform/device/owned_fd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vexa::platform::capture {

inline constexpr char SOCKET_NAME[] = "StandardVexa.capture";
inline constexpr std::uint32_t GREETING = 0x4B435856; // "VXCK"

// A key word: the Linux input code (KEY_*) of the key, with KEY_RELEASED set for its release. A held key
// comes as its press again each time the keyboard repeats it.
inline constexpr std::uint32_t KEY_RELEASED = 0x80000000;
inline constexpr std::uint32_t KEY_CODE_MASK = 0xFFFF;

constexpr std::uint32_t keyWord(std::uint16_t linuxKey, bool released) {
    return linuxKey | (released ? KEY_RELEASED : 0);
}

std::optional<std::filesystem::path> socketPath();

// A connection that a driver of this user has greeted, non-blocking; or an invalid one with the reason
// in `problem` (no driver serving a real keyboard, or one that does not answer in time).
OwnedFd connect(std::string& problem);

} // namespace vexa::platform::capture
