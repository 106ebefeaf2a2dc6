#pragma once

// Names and titles as compositors report them come from any program that opens a window: they are made
// valid UTF-8, kept free of control characters (they end up in log lines) and cut to a bounded length.

#include <string>
#include <string_view>

namespace vexa::platform {

// Beyond any real title or app id; a longer one is cut at a character's boundary.
inline constexpr int MAX_REPORTED_CHARACTERS = 1024;

std::string reportedText(std::string_view bytes);

} // namespace vexa::platform
