/*
 * Looks up the window by its title and posts the reload message; true means both steps succeeded.
 */
#include "common/settings/settings_notify.h"

#include "common/messages/program_messages.h"

namespace vexa {

bool notifyLookoutSettingsSaved(platform::Bus& bus) {
    const platform::WindowHandle lookout = bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE);
    return lookout != 0 && bus.postMessage(lookout, UM_RELOAD_SETTINGS, 7, 0);
}

} // namespace vexa
