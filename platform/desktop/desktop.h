#pragma once

// Desktop services that profile switching builds on, each a narrow port of its own with one backend per
// file beside it: the foreground window (foreground.h), the running processes (processes.h), system-wide
// hot keys (hot_keys.h), the lock state of the user's session (session.h) and the commands of the window
// keys (window_commands.h). A Desktop bundles one of each for the parts of Lookout that are handed all of
// them; a part that needs one takes that port alone.

#include "platform/desktop/foreground.h"
#include "platform/desktop/hot_keys.h"
#include "platform/desktop/processes.h"
#include "platform/desktop/session.h"
#include "platform/desktop/window_commands.h"
#include "platform/session_kind/session_kind.h"

#include <memory>
#include <string>
#include <vector>

namespace vexa::platform {

class Desktop : public Foreground, public Processes, public HotKeys, public Session, public WindowCommands {};

// The desktop chosen for a session, and one line per port that says which backend serves it.
struct DesktopChoice {
    std::unique_ptr<Desktop> desktop;
    std::vector<std::string> statements;
    // Whether the driver should report the hot key too (driverReportsHotKeys, desktop_choice.h).
    bool driverReportsHotKeys = false;
};

// `setting` is VEXA_DESKTOP (desktop_choice.h). Needs a QCoreApplication for the delivery of hot keys,
// their answers and session events.
DesktopChoice createDesktop(const DesktopSession& session, const std::string& setting);

// The desktop of this process's session and VEXA_DESKTOP.
std::unique_ptr<Desktop> createSystemDesktop();
DesktopChoice createSystemDesktopChoice();

} // namespace vexa::platform
