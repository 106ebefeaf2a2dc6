#pragma once

// Short English names of virtual-key codes, wherever Workbench shows a key: recorded macro events, the
// captured key of the single-key dialog, the quick-switch hot key and single-key captions on the
// keyboard picture. The names are fixed here, not translated. A code without a fixed name is shown by
// the character its key types in the current keyboard layout, letters as capitals; a key that types
// nothing has an empty name.

#include "platform/keys/key_layout.h"

#include <cstdint>
#include <string>

namespace vexa {

// The layout the names are taken from by default: the display's layout when the first name is asked
// for (see createCurrentKeyLayout).
const platform::KeyLayout& keyNameLayout();

// Starts making that layout: the display's layout names are asked for now, on the calling thread, and
// the layout is compiled on a thread of its own, which the first name waits for. Compiling takes a few
// milliseconds that a program can spend on other work meanwhile.
void prepareKeyNameLayout();

// Codes 1, 2 and 4 are the mouse buttons a macro records.
std::u16string GetMacroKeyName(std::uint32_t code, const platform::KeyLayout& layout = keyNameLayout());

std::u16string GetKeyName(std::uint32_t code, const platform::KeyLayout& layout = keyNameLayout());

std::u16string GetSwitchKeyName(std::uint32_t code, const platform::KeyLayout& layout = keyNameLayout());

} // namespace vexa
