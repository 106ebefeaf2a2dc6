#pragma once

#include "bench/device/device_rig.h"

namespace vexa::bench {

// BM_BareReadWrite, BM_KeyboardPassThrough and BM_MarkedKeyToWindow, in this order (the pass-through's
// ratio to its floor needs the floor first), each over `iterations` keys.
void registerKeyboardBenchmarks(Context& context, int iterations);

} // namespace vexa::bench
