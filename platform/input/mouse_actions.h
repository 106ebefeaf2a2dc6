#pragma once

// A mouse event call taken apart into the button changes and wheel notches an adapter performs, in
// the order the flags are defined.

#include <cstdint>
#include <vector>

namespace vexa::platform {

enum class MouseButton { Left, Right, Middle, Extra1, Extra2 };

struct MouseButtonAction {
    MouseButton button;
    bool down;
    bool operator==(const MouseButtonAction&) const = default;
};

struct MouseActions {
    std::vector<MouseButtonAction> buttons;
    std::int32_t wheelDelta = 0; // in WHEEL_DELTA units per notch
    bool complete = true;        // false when a part of the request named no button
};

MouseActions mouseActions(std::uint32_t flags, std::int32_t data);

// Turns wheel deltas into whole notches, keeping the rest for the next call, so that fine steps
// below one notch add up instead of being lost.
class WheelNotches {
public:
    std::int32_t take(std::int32_t delta);

private:
    std::int64_t m_rest = 0;
};

} // namespace vexa::platform
