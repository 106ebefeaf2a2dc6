#pragma once

// Full key names as the command line and .reg files write them: a root name, then the path below it
// ("HKCU\Software\Ravezidurir" or "HKEY_CURRENT_USER\Software\Ravezidurir").

#include "platform/registry/registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexa::reg {

struct KeyName {
    platform::Root root;
    std::string path; // below the root; empty for the root itself
};

std::optional<KeyName> parseKeyName(std::string_view text);

// Keys are nested at most this deep below their root, as on the platform. Deeper keys are refused where
// they would be made, so that a whole tree can always be shown, exported and imported again.
inline constexpr std::size_t MAX_KEY_DEPTH = 512;
std::size_t keyDepth(std::string_view path);

// A line break cannot stand in a name of a .reg file, whose lines hold one name each.
bool holdsLineBreak(std::string_view text);

// "HKEY_CURRENT_USER\path", the long form, which .reg files and query output use.
std::string fullName(const KeyName& key);

} // namespace vexa::reg
