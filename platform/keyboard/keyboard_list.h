#pragma once

// The machine's keyboards as /sys/class/input describes them, which anyone may read: so the list and the
// name of a keyboard that cannot be opened are known without any access to the keyboards themselves.

#include "platform/keyboard/keyboard.h"

#include <string_view>
#include <vector>

namespace vexa::platform {

std::vector<KeyboardInfo> listKeyboards(const EvdevLocations& locations);

// Bit `bit` of a capability bitmap as sysfs writes it: words in hexadecimal, the most significant first.
bool capabilityBit(std::string_view bitmap, unsigned bit);

} // namespace vexa::platform
