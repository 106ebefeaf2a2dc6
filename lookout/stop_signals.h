#pragma once

// Ctrl+C and SIGTERM end Lookout through its normal shut-down, so the driver is closed and the
// companion programs are told, instead of the process just vanishing.

#include "lookout/stop_request.h"
#include "platform/loop/loop.h"

#include <functional>

namespace vexa {

// Queues `stop` on `loop` when SIGINT or SIGTERM arrives, in its turn among everything else that
// arrives, and tells `request` at once, so that a key function that plays does not hold it back. Call
// once, on the loop's thread.
void onStopSignal(platform::Loop& loop, StopRequest& request, std::function<void()> stop);

} // namespace vexa
