#pragma once

// The panels and key editors Workbench itself shows beside its main window.

#include "platform/keys/key_layout.h"
#include "workbench/editors/key_hook.h"
#include "workbench/main/main_panels.h"

namespace vexa {

class ProgramSettings;

namespace platform {
class Registry;
}

// The profile and preferences panels edit the image of `settings` (the preferences panel also its desktop
// player's name); the preferences panel lists the players registered in `machine`, those on the session
// bus and those installed; the key editors capture keys through `hooks`. All three must outlive the panels.
PanelFactory workbenchPanels(ProgramSettings& settings, platform::Registry& machine, KeyHookFactory hooks,
                             const platform::KeyLayout& keyNames);

} // namespace vexa
