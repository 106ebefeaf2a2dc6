#pragma once

// After Workbench saves the settings, Lookout reloads them: the image, the key mask of the active
// layer and the quick-switch hot key.

#include "platform/bus/bus.h"

namespace vexa {

// Posts UM_RELOAD_SETTINGS (wParam 7, lParam 0) to the window titled "VexaLookout". Returns whether
// there was one; without a running Lookout nothing happens.
bool notifyLookoutSettingsSaved(platform::Bus& bus);

} // namespace vexa
