#pragma once

// Ctrl+C and SIGTERM end Lookout through its normal shut-down, so the driver is closed and the
// companion programs are told, instead of the process just vanishing.

#include <functional>

namespace vexa {

// Calls `stop` on the Qt event loop's thread when SIGINT or SIGTERM arrives. Call once, after the
// application object exists.
void onStopSignal(std::function<void()> stop);

} // namespace vexa
