#include "platform/desktop/x11_properties.h"

#include "platform/desktop/x11_error_trap.h"

// Xlib's macros (None, Bool, Status, ...) clash with other names: it comes after every other header.
#include <X11/Xlib.h>

namespace vexa::platform {

PropertyItems readItems(Display* display, Window window, Atom property, Atom type, long maxItems) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display);
    const int status = XGetWindowProperty(display, window, property, 0, maxItems, False, type, &actualType,
                                          &actualFormat, &count, &remaining, &data);
    PropertyItems result;
    result.failed = trap.failed() || status != Success;
    if (!result.failed && data != nullptr && actualType == type && actualFormat == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        result.items.assign(items, items + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return result;
}

} // namespace vexa::platform
