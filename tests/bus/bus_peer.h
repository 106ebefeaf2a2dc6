#pragma once

// Messages understood by the test peer program (tests/bus/bus_peer.cpp).

#include "platform/bus/messages.h"

namespace vexa::test {

inline constexpr char PEER_CLASS[] = "VexaTestPeer";
// Returns wParam + lParam.
inline constexpr std::uint32_t PEER_ADD = platform::WM_USER + 0x101;
// Sends PEER_ADD (40, 2) to the window in wParam and returns its result + 1000.
inline constexpr std::uint32_t PEER_CALL_BACK = platform::WM_USER + 0x102;
// Blocks for wParam milliseconds and returns 1.
inline constexpr std::uint32_t PEER_SLEEP = platform::WM_USER + 0x103;

} // namespace vexa::test
