#pragma once

// Lookout's part in starting the keyboard driver with the session. Where the session has a systemd user
// manager, the unit vexa-driver.service, enabled for every user by the package, starts the driver with the
// graphical session; when no driver serves at Lookout's start (the package was installed during the
// session, or the unit was stopped) Lookout asks the manager to start the unit. In a session without a
// manager nothing else would start the driver, so Lookout starts "vexa-driver serve" of its own
// installation. The driver itself keeps to one instance per user.

#include "platform/runtime/install_layout.h"
#include "platform/shell/shell.h"

namespace vexa {

struct DriverSituation {
    bool served = false;      // a driver answers on the device already
    bool userManager = false; // the session has a user manager, which runs the driver's unit
};

// Has the driver started when none serves; true when a start was asked for.
bool StartDriverIfNoneServes(platform::Shell& shell, const platform::InstallLayout& layout,
                             const DriverSituation& situation);

} // namespace vexa
