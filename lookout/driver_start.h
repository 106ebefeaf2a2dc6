#pragma once

// Lookout's part in starting the keyboard driver with the session. Where the session has a systemd user
// manager, the unit vexa-driver.service, enabled for every user by the package, starts the driver; in a
// session without one nothing else would, so Lookout starts "vexa-driver serve" of its own installation
// when no driver serves yet. The driver itself keeps to one instance per user.

#include "platform/runtime/install_layout.h"
#include "platform/shell/shell.h"

namespace vexa {

struct DriverSituation {
    bool served = false;      // a driver answers on the device already
    bool userManager = false; // the session's user manager runs the driver's unit
};

// Starts the driver when `situation` leaves it to Lookout; true when it did.
bool StartDriverIfNoneServes(platform::Shell& shell, const platform::InstallLayout& layout,
                             const DriverSituation& situation);

} // namespace vexa
