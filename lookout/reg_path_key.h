#pragma once

// Reads string values of installed programs by a full registry path. The first component of the path
// may name the root ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CURRENT_CONFIG",
// "HKEY_CLASSES_ROOT", in any case); a path without one is taken whole under the local machine. Keys
// are only opened for reading.

#include "platform/registry/registry.h"

#include <string>
#include <string_view>

namespace vexa {

struct RegistryRoots {
    platform::Registry& localMachine;
    platform::Registry& currentUser;
};

// The size of the buffer a value is read into: a longer value reads as missing.
inline constexpr std::size_t REG_VALUE_BUFFER_BYTES = 520;

class RegPathKey {
public:
    RegPathKey(const RegistryRoots& roots, std::string_view path);

    // The text of the string value `name` (empty for the default value), up to its first zero. Empty
    // when the key or the value is missing, the value is not a string, or it is longer than the buffer.
    std::string GetString(std::string_view name) const;

private:
    struct Location {
        platform::Registry* registry;
        std::string path;
    };

    std::string readFrom(const Location& location, std::string_view name) const;

    // The classes root merges the user's classes over the machine's, so it has two places to look.
    Location m_first;
    Location m_second;
};

} // namespace vexa
