#pragma once

// Where a running Lookout answers on the session bus, for Lookout itself and the programs that ask it.
// The interface is described in lookout/dbus/example.vexa_keyboard.Lookout1.xml.

namespace vexa {

inline constexpr char CONTROL_BUS_NAME[] = "example.vexa_keyboard.Lookout";
inline constexpr char CONTROL_BUS_PATH[] = "/";
inline constexpr char CONTROL_BUS_INTERFACE[] = "example.vexa_keyboard.Lookout1";
// The error of a call whose argument is out of range; its message names the range.
inline constexpr char CONTROL_BUS_OUT_OF_RANGE[] = "example.vexa_keyboard.Lookout1.Error.OutOfRange";

} // namespace vexa
