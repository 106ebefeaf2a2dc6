#pragma once

// How a program name becomes the file that runs, as a run box or a desktop entry's Exec finds it.

#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

// The search path of a process without PATH.
inline constexpr std::string_view DEFAULT_SEARCH_PATH = "/usr/bin:/bin";

// A regular file we may execute.
bool isExecutableFile(const std::string& path);

// A path (anything with a slash) names its file; a bare name is looked for in the folders of
// `searchPath`, separated by colons, an empty folder standing for the current one.
std::optional<std::string> findExecutable(const std::string& name, std::string_view searchPath);

} // namespace vexa::platform
