/*
 * Picks the virtual key by the action's enumerator value, so the table must follow MediaAction's
 * order.
 */
#include "platform/media/media_key_taps.h"

#include "platform/keys/virtual_keys.h"

namespace vexa::platform {

void MediaKeyTaps::command(MediaAction action) {
    constexpr std::uint8_t KEYS[] = {VK_MEDIA_PLAY_PAUSE, VK_MEDIA_STOP, VK_MEDIA_PREV_TRACK, VK_MEDIA_NEXT_TRACK};
    m_tap(KEYS[static_cast<int>(action)]);
}

} // namespace vexa::platform
