#pragma once

// The process of the client that created a window, as the X server knows it through the X-Resource
// extension. Many older programs (xev among them) never set _NET_WM_PID; the server still knows the
// process of every local client. A client on another machine, or a server without the extension (or
// of a version before 1.2), names none.

#include <cstdint>
#include <optional>

struct _XDisplay;

namespace vexa::platform {

// Nothing when the server cannot say; protocol errors (the window went meanwhile) are caught.
std::optional<std::uint32_t> clientProcessOfWindow(_XDisplay* display, unsigned long window);

} // namespace vexa::platform
