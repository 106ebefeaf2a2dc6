#include "lookout/key_backlog.h"

#include "lookout/function_ids.h"
#include "platform/log/debug_log.h"

namespace vexa {

namespace {

bool isKeyCode(std::uint32_t code, std::uint32_t highest) {
    return code >= 1 && code <= highest;
}

} // namespace

bool KeyBacklog::Admit(std::uint32_t word) {
    const std::lock_guard lock(m_mutex);
    if (isKeyCode(word, HIGHEST_KEY_CODE)) {
        KeyState& key = m_keys[word];
        if (m_waiting >= KEY_BACKLOG_LIMIT) {
            key.pressDropped = true;
            ++m_dropped;
            return false;
        }
        ++m_waiting;
        key.pressPassed = true;
        return true;
    }
    const std::uint32_t released = word & ~EVENT_RELEASE_BIT;
    if (released == word || !isKeyCode(released, HIGHEST_KEY_CODE)) {
        return true;
    }
    KeyState& key = m_keys[released];
    // A key repeated by the keyboard reports several presses and one release: when any of them went on,
    // the release goes on too.
    const bool passes = key.pressPassed || !key.pressDropped;
    key = KeyState{};
    return passes;
}

void KeyBacklog::Taken(std::uint32_t word) {
    const std::lock_guard lock(m_mutex);
    // Another program may post a key word too; it was never counted.
    if (!isKeyCode(word, HIGHEST_KEY_CODE) || m_waiting == 0) {
        return;
    }
    --m_waiting;
    if (m_waiting == 0 && m_dropped != 0) {
        platform::debugLogf("%llu key presses dropped: more than %zu were waiting",
                            static_cast<unsigned long long>(m_dropped), KEY_BACKLOG_LIMIT);
        m_dropped = 0;
    }
}

} // namespace vexa
