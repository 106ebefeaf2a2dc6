#pragma once

// Reading a window's 32-bit properties (atoms, window ids, cardinals) without Xlib's default end of the
// program when the window has gone in the meantime.

#include <string>
#include <vector>

struct _XDisplay;

namespace vexa::platform {

struct PropertyItems {
    bool failed = false; // the window is gone
    std::vector<unsigned long> items;
};

// The items of `property` when it has type `type` and 32-bit format, as far as `maxItems`; none otherwise.
// `window`, `property` and `type` are X ids.
PropertyItems readItems(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type,
                        long maxItems);

// The bytes of an 8-bit property of type `type` (UTF8_STRING, STRING), as far as `maxBytes`; empty when it
// is missing, of another type or the window is gone.
std::string readText(_XDisplay* display, unsigned long window, unsigned long property, unsigned long type,
                     long maxBytes);

} // namespace vexa::platform
