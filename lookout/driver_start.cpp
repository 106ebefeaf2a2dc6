#include "lookout/driver_start.h"

namespace vexa {

bool StartDriverIfNoneServes(platform::Shell& shell, const platform::InstallLayout& layout,
                             const DriverSituation& situation) {
    if (situation.served || situation.userManager) {
        return false;
    }
    return shell.start({(layout.programs / "vexa-driver").string(), "serve"});
}

} // namespace vexa
