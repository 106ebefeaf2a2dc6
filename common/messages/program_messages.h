#pragma once

// The messages between the programs of the system: Workbench and Lookout, and the hook library that
// captures keys for Workbench. Each program finds the other's window by its title; Lookout's hidden main
// window is titled LOOKOUT_WINDOW_TITLE.

#include <cstdint>

namespace vexa {

inline constexpr char LOOKOUT_WINDOW_TITLE[] = "VexaLookout";

// A key the hook library captured, to Workbench.
inline constexpr std::uint32_t UM_HOOK_KEY = 0x040A;
// 0x601 travels both ways: to Lookout it asks for a reload, to Workbench it reports a profile switch.
inline constexpr std::uint32_t UM_RELOAD_SETTINGS = 0x0601;
inline constexpr std::uint32_t UM_PROFILE_CHANGED = 0x0601;
// Workbench announces (wParam its main window) or withdraws (wParam 0) its window to Lookout, which
// answers with UM_CONFIG_REPLY.
inline constexpr std::uint32_t UM_CONFIG_WINDOW = 0x0602;
inline constexpr std::uint32_t UM_CONFIG_REPLY = 0x0603;

} // namespace vexa
