#pragma once

// Virtual-key code to X keysym for the keys a hot key can be made of. To be unified with the key tables of
// platform/keys, which translate in the same direction for injection.

#include <cstdint>

namespace vexa::platform {

// 0 when the key has no X counterpart (and for the code 0, which names no key).
std::uint32_t keysymForVirtualKey(unsigned virtualKey);

} // namespace vexa::platform
