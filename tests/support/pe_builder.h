#pragma once

// Small Windows executables with a version resource, built byte by byte for tests and for the seed
// inputs of the fuzz target: the file headers, one resource section and the resource directory.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vexa::test {

struct StringTable {
    std::u16string name; // language and code page in hexadecimal, "040904b0"
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

// A version resource (VS_VERSIONINFO) with its string tables and, unless `translations` is empty, a
// translation table; each translation is a language in the low and a code page in the high 16 bits.
std::vector<std::uint8_t> versionResource(const std::vector<StringTable>& tables,
                                          const std::vector<std::uint32_t>& translations);

enum class ImageKind { Pe32, Pe32Plus };

// An image whose resource section holds `version` as resource type 16, name 1, language 0x409; without
// a version, the image has a resource section with an empty directory.
std::vector<std::uint8_t> windowsExecutable(const std::vector<std::uint8_t>& version, ImageKind kind = ImageKind::Pe32);

// Where the builder puts things, for tests that damage them.
inline constexpr std::size_t PE_HEADER_OFFSET = 0x40;
inline constexpr std::size_t RESOURCE_FILE_OFFSET = 0x200;

} // namespace vexa::test
