#pragma once

// Diagnostic lines of the programs. Debug lines carry no behaviour: they are written to standard error
// only when VEXA_DEBUG is set, or handed to a sink that a test installs. Warnings (refused peers,
// malformed input) are always written.

#include <functional>
#include <string>
#include <string_view>

namespace vexa::platform {

void debugLog(std::string_view line);
// A debug line from a printf format, for the lines the programs have always written that way.
void debugLogf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warningLog(std::string_view line);

// Where debug lines go from now on, instead of standard error; an empty sink restores the default. Safe
// to call from any thread.
void setDebugSink(std::function<void(const std::string&)> sink);

// A pointer as the 32-bit value that "%x" lines print.
unsigned debugAddress(const void* pointer);

} // namespace vexa::platform
