#pragma once

// The private messages with which Workbench's panels and editors report to its main dialog, which finds
// them by title.

#include <cstdint>

namespace vexa {

inline constexpr std::uint32_t UM_PREFERENCES_NOTIFY = 0x0605;
inline constexpr std::uint32_t UM_PROFILESET_NOTIFY = 0x0607;
inline constexpr std::uint32_t UM_SINGLEKEY_NOTIFY = 0x0608;
inline constexpr std::uint32_t UM_MOUSE_NOTIFY = 0x0609;
inline constexpr std::uint32_t UM_MACRO_NOTIFY = 0x0610;

} // namespace vexa
