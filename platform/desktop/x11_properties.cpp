#include "platform/desktop/x11_properties.h"

#include "platform/desktop/x11_error_trap.h"

// Xlib's macros (None, Bool, Status, ...) clash with other names: it comes after every other header.
#include <X11/Xlib.h>

#include <algorithm>

namespace vexa::platform {

namespace {

// Hands the property's data to `take` with its item count when it has type `type` and format `format`;
// false when the window is gone. `length` is counted in 32-bit units, as Xlib counts it.
template <typename Take>
bool readProperty(Display* display, Window window, Atom property, Atom type, int format, long length, Take take) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display);
    const int status = XGetWindowProperty(display, window, property, 0, length, False, type, &actualType, &actualFormat,
                                          &count, &remaining, &data);
    const bool read = !trap.failed() && status == Success;
    if (read && data != nullptr && actualType == type && actualFormat == format) {
        take(data, count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return read;
}

} // namespace

PropertyItems readItems(Display* display, Window window, Atom property, Atom type, long maxItems) {
    PropertyItems result;
    result.failed = !readProperty(display, window, property, type, 32, maxItems,
                                  [&result](const unsigned char* data, unsigned long count) {
                                      // Xlib hands 32-bit items over as longs.
                                      const auto* items = reinterpret_cast<const unsigned long*>(data);
                                      result.items.assign(items, items + count);
                                  });
    return result;
}

std::string readText(Display* display, Window window, Atom property, Atom type, long maxBytes) {
    std::string text;
    readProperty(
        display, window, property, type, 8, (maxBytes + 3) / 4, [&](const unsigned char* data, unsigned long count) {
            text.assign(reinterpret_cast<const char*>(data), std::min(count, static_cast<unsigned long>(maxBytes)));
        });
    return text;
}

} // namespace vexa::platform
