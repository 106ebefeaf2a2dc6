#pragma once

// The Linux input events that stand for one key or mouse event call on a uinput device.

#include "platform/input/mouse_actions.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vexa::platform {

struct UinputEvent {
    std::uint16_t type;
    std::uint16_t code;
    std::int32_t value;
    bool operator==(const UinputEvent&) const = default;
};

// Nothing when Linux has no key for the code.
std::optional<std::vector<UinputEvent>> uinputKeyEvents(std::uint8_t vk, std::uint32_t flags);

// Every button change is a report of its own, so that a down and an up in one call stay a click.
std::vector<UinputEvent> uinputMouseEvents(const MouseActions& actions, std::int32_t wheelNotches);

// The key and button codes the virtual device declares.
std::vector<std::uint16_t> uinputDeviceKeys();

} // namespace vexa::platform
