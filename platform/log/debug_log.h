#pragma once

// Diagnostic lines of the programs. Debug lines carry no behaviour and are written to standard error
// only when VEXA_DEBUG is set; warnings (refused peers, malformed input) are always written.

#include <string_view>

namespace vexa::platform {

void debugLog(std::string_view line);
void warningLog(std::string_view line);

} // namespace vexa::platform
