#include "common/settings/settings_notify.h"

namespace vexa {

bool notifyLookoutSettingsSaved(platform::Bus& bus) {
    const platform::WindowHandle lookout = bus.findWindow(std::nullopt, "VexaLookout");
    return lookout != 0 && bus.postMessage(lookout, platform::UM_RELOAD_SETTINGS, 7, 0);
}

} // namespace vexa
