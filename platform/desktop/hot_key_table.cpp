/*
 * Keeps the list of registered hot keys and decides which new ones may join. `add` stores only
 * what `accepts` allows, so an id is unique within its receiver and a key combination within the
 * table; `remove` and `find` rely on that when they stop at the first match.
 */
#include "platform/desktop/hot_key_table.h"

#include <algorithm>

namespace vexa::platform {

namespace {

constexpr unsigned KNOWN_MODIFIERS = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
// Virtual-key codes run from 1 to 254.
constexpr unsigned LAST_VIRTUAL_KEY = 0xFE;

} // namespace

bool HotKeyTable::accepts(const HotKeyEvent& registration) const {
    if ((registration.modifiers & ~KNOWN_MODIFIERS) != 0 || registration.virtualKey == 0 ||
        registration.virtualKey > LAST_VIRTUAL_KEY) {
        return false;
    }
    // Either clash is enough. If receiver 1 holds id 5 with Ctrl+K, it cannot use id 5 for other
    // keys, and receiver 2 cannot have Ctrl+K, but receiver 2 may use id 5 with Ctrl+L.
    return std::none_of(m_registrations.begin(), m_registrations.end(), [&](const HotKeyEvent& held) {
        const bool sameId = held.receiver == registration.receiver && held.id == registration.id;
        const bool sameKeys = held.modifiers == registration.modifiers && held.virtualKey == registration.virtualKey;
        return sameId || sameKeys;
    });
}

bool HotKeyTable::add(const HotKeyEvent& registration) {
    if (!accepts(registration)) {
        return false;
    }
    m_registrations.push_back(registration);
    return true;
}

std::optional<HotKeyEvent> HotKeyTable::remove(HotKeyReceiver receiver, int id) {
    const auto found = std::find_if(m_registrations.begin(), m_registrations.end(), [&](const HotKeyEvent& held) {
        return held.receiver == receiver && held.id == id;
    });
    if (found == m_registrations.end()) {
        return std::nullopt;
    }
    // Copied first, because `erase` invalidates the iterator.
    HotKeyEvent removed = *found;
    m_registrations.erase(found);
    return removed;
}

std::optional<HotKeyEvent> HotKeyTable::find(unsigned modifiers, unsigned virtualKey) const {
    const auto found = std::find_if(m_registrations.begin(), m_registrations.end(), [&](const HotKeyEvent& held) {
        // Modifiers must match exactly: Ctrl+Shift+K does not find Ctrl+K.
        return held.modifiers == modifiers && held.virtualKey == virtualKey;
    });
    if (found == m_registrations.end()) {
        return std::nullopt;
    }
    return *found;
}

} // namespace vexa::platform
