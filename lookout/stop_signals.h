#pragma once

// Ctrl+C and SIGTERM end Lookout through its normal shut-down, so the driver is closed and the
// companion programs are told, instead of the process just vanishing.

#include "platform/loop/loop.h"

#include <functional>

namespace vexa {

// Queues `stop` on `loop` when SIGINT or SIGTERM arrives, in its turn among everything else that
// arrives. Call once, on the loop's thread.
void onStopSignal(platform::Loop& loop, std::function<void()> stop);

} // namespace vexa
