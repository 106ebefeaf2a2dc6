#pragma once

// The version resource of a Windows executable (a PE image), found by a parser of our own. Every offset,
// size and count the file gives is checked before it is used, and a search reads at most about 170 KB
// in a dozen reads, whatever the file claims.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vexa::platform {

// Random access to an image's bytes: fills `out` from `offset`; false when they are not all there.
using ImageReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// Whether the bytes start like a Windows executable: the "MZ" of its MS-DOS header.
bool hasExecutableSignature(const ImageReader& read);

// The bytes of the version resource (type 16, name 1, its first language), at most 65,535 of them;
// empty when the image has none or is damaged.
std::vector<std::uint8_t> readVersionResource(const ImageReader& read);

} // namespace vexa::platform
