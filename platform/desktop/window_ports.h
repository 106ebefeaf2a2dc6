#pragma once

// The backends of the ports that need a window system, as the desktop's chooser assembles them.

#include "platform/desktop/foreground.h"
#include "platform/desktop/hot_keys.h"
#include "platform/desktop/window_commands.h"

#include <memory>
#include <string>

namespace vexa::platform {

struct WindowPorts {
    std::unique_ptr<Foreground> foreground;
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<WindowCommands> windowCommands;
};

// The three ports on one connection to the X display in DISPLAY (window_ports_x11.cpp); all empty in a
// build without X11 (window_ports_no_x11.cpp).
WindowPorts createX11WindowPorts();

// The ports of an adapter that is looked for at start, or why it was not found and what the user can do.
struct FoundPorts {
    WindowPorts ports; // empty when not found
    std::string missing;
};

// The foreground window and the window commands through our GNOME Shell extension on the session bus
// (gnome_shell_ports.cpp), found when the extension answers; it brings no window to the front. Never found
// in a build without it (gnome_shell_absent.cpp).
FoundPorts findGnomeShellPorts();

// The window commands of `commands`, bringing windows to the front through `raising`, for an adapter that
// cannot raise windows itself (window_commands_raising.cpp).
std::unique_ptr<WindowCommands> raisingThrough(std::unique_ptr<WindowCommands> commands,
                                               std::unique_ptr<WindowCommands> raising);

// The foreground window and the window commands through a script Lookout loads into the KWin of the
// session bus (window_ports_kwin.cpp), or both empty and why: KWin is not there or refused the script, or
// the build has no such adapter (window_ports_no_kwin.cpp).
struct KWinPorts {
    std::unique_ptr<Foreground> foreground;
    std::unique_ptr<WindowCommands> windowCommands;
    std::string problem;
};
KWinPorts createKWinWindowPorts();

// Ports of a desktop that offers nothing: no foreground window (for `reason`), every hot key refused, no
// window to command (window_ports_absent.cpp).
std::unique_ptr<Foreground> createAbsentForeground(std::string reason);
std::unique_ptr<HotKeys> createAbsentHotKeys(std::string reason);
std::unique_ptr<WindowCommands> createAbsentWindowCommands();

} // namespace vexa::platform
