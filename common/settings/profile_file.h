#pragma once

// A profile file: one ProfileRecord written byte for byte, exactly as the image holds it, with no header
// of its own. It carries a profile from one installation or profile row to another.

#include "common/settings/settings_block.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace vexa {

inline constexpr std::size_t PROFILE_FILE_SIZE = sizeof(ProfileRecord);

// How reading or writing a profile file went: done, or why not, in words for the user.
struct ProfileFileResult {
    bool done = true;
    std::string reason; // empty when done
};

// Lays `bytes` over the leading bytes of `profile` (bytes past PROFILE_FILE_SIZE are ignored, a short
// file keeps the rest of the profile), then makes the result safe to use: Name and Exe end in a zero
// and the profile's indexes are brought into range as after a load.
void takeProfileBytes(ProfileRecord& profile, std::span<const std::uint8_t> bytes);

// Replaces `file` with the profile's bytes.
ProfileFileResult writeProfileFile(const std::filesystem::path& file, const ProfileRecord& profile);

// Reads `file` into `profile` with takeProfileBytes. A file that cannot be read leaves `profile` as it was.
ProfileFileResult readProfileFile(const std::filesystem::path& file, ProfileRecord& profile);

} // namespace vexa
