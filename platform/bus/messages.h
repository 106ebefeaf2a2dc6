#pragma once

// What the bus adds to the window messages of the loop: handles of windows across the user's programs and
// the block of bytes WM_COPYDATA carries. The private messages of the programs are theirs: Lookout's in
// lookout/lookout_ids.h, those between the programs in common/messages/program_messages.h.

#include "platform/loop/window_messages.h"

#include <cstdint>

namespace vexa::platform {

// Handles are unique across the user's programs: the owning process id in the high 32 bits and a
// per-process counter in the low ones. 0 is no window.
using WindowHandle = std::uint64_t;

// The largest block a WM_COPYDATA may carry.
inline constexpr std::uint32_t COPYDATA_MAX_BYTES = 64 * 1024;

// What a window receives as lParam of WM_COPYDATA (wParam is the sending window). The bytes are valid
// only during the call.
struct CopyDataBlock {
    std::uintptr_t dwData;
    std::uint32_t cbData;
    const void* lpData;
};

} // namespace vexa::platform
