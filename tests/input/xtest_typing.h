#pragma once

// Types a key on an X display as a keyboard of the display would, for the tests of key capture.

#include "platform/keys/key_table.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdint>

namespace vexa::test {

// Presses or releases the key of virtual-key code `vk`; handled by the server before this returns. False
// when the display has no key for the code.
inline bool typeVirtualKey(Display* display, std::uint8_t vk, bool down) {
    const KeyCode keycode = XKeysymToKeycode(display, platform::keysymOfVirtualKey(vk).value_or(0));
    if (keycode == 0) {
        return false;
    }
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
    return true;
}

} // namespace vexa::test
