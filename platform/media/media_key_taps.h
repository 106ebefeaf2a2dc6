#pragma once

// The system's media keys, tapped for whichever player listens to them.

#include "platform/media/media.h"

#include <cstdint>
#include <functional>

namespace vexa::platform {

class MediaKeyTaps {
public:
    // `tap` presses and releases one virtual key, through the program's input injection.
    explicit MediaKeyTaps(std::function<void(std::uint8_t vk)> tap) : m_tap(std::move(tap)) {}

    // Play/pause 0xB3, stop 0xB2, previous track 0xB1, next track 0xB0.
    void command(MediaAction action);

private:
    std::function<void(std::uint8_t vk)> m_tap;
};

} // namespace vexa::platform
