#pragma once

// Queries of a version resource (the VS_VERSIONINFO block tree of a Windows executable), answered as
// the system's version API answers them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexa::platform {

// The value of the block at `path`, such as "\\VarFileInfo\\Translation"; names are compared without
// regard to ASCII case. Nothing when there is no such block or the tree is damaged on the way.
std::optional<std::span<const std::uint8_t>> queryVersionValue(std::span<const std::uint8_t> info,
                                                               std::u16string_view path);

// The FileDescription of the first language and code page of the translation table
// ("\\StringFileInfo\\040904b0\\FileDescription" for English and Unicode); empty without one.
std::u16string versionFileDescription(std::span<const std::uint8_t> info);

} // namespace vexa::platform
