#pragma once

// Diagnostic lines of the background program. They carry no behaviour: by default they go to standard
// error only when VEXA_DEBUG is set; a test can catch them instead.

#include <functional>
#include <string>

namespace vexa {

void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the lines go from now on; an empty sink restores the default. Safe to call from any thread.
void setDebugSink(std::function<void(const std::string&)> sink);

// A pointer as the 32-bit value that "%x" lines print.
unsigned debugAddress(const void* pointer);

} // namespace vexa
