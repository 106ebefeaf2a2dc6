#pragma once

// The panels and key editors Workbench itself shows beside its main window.

#include "platform/keys/key_layout.h"
#include "workbench/editors/key_hook.h"
#include "workbench/main/main_panels.h"

namespace vexa {

struct SettingsBlock;

namespace platform {
class Registry;
}

// The profile and preferences panels edit `image`; the preferences panel lists the players registered in
// `machine`; the key editors capture keys through `hooks`. All three must outlive the panels.
PanelFactory workbenchPanels(SettingsBlock& image, platform::Registry& machine, KeyHookFactory hooks,
                             const platform::KeyLayout& keyNames);

} // namespace vexa
