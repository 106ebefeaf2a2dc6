#pragma once

// Lookout's main window as the parts beside the shell reach it: its handle on the bus (hot-key receiver,
// owner of the tray menu's commands) and the window itself (owner of the window timers). Both are empty
// until the window is registered.

#include "platform/bus/messages.h"
#include "platform/loop/loop.h"

#include <functional>

namespace vexa {

struct MainWindowRef {
    platform::MessageTarget* window = nullptr;
    platform::WindowHandle handle = 0;
};

using MainWindowLookup = std::function<MainWindowRef()>;

} // namespace vexa
