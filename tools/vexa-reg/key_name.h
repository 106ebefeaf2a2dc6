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

// "HKEY_CURRENT_USER\path", the long form, which .reg files and query output use.
std::string fullName(const KeyName& key);

} // namespace vexa::reg
