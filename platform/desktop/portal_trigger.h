#pragma once

// A hot key's combination in the trigger syntax that desktop portals and compositors share for shortcuts:
// modifier names (CTRL, SHIFT, ALT, LOGO) and the xkbcommon name of the key's keysym, joined by '+'.

#include <optional>
#include <string>

namespace vexa::platform {

// "CTRL+SHIFT+F12", "SHIFT+Escape", "CTRL+ALT+q"; nothing for a modifier other than MOD_* or a key without
// a keysym.
std::optional<std::string> portalTrigger(unsigned modifiers, unsigned virtualKey);

} // namespace vexa::platform
