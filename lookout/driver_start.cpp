/*
 * Chooses between no start, the systemd unit and the installed program, in that order; false means
 * a driver already serves or shell.start returned false.
 */
#include "lookout/driver_start.h"

namespace vexa {

bool StartDriverIfNoneServes(platform::Shell& shell, const platform::InstallLayout& layout,
                             const DriverSituation& situation) {
    if (situation.served) {
        return false;
    }
    if (situation.userManager) {
        return shell.start({"systemctl", "--user", "start", "vexa-driver.service"});
    }
    return shell.start({(layout.programs / "vexa-driver").string(), "serve"});
}

} // namespace vexa
