#pragma once

// The bookkeeping of RegisterHotKey that every desktop shares: which receiver holds which id for which key
// combination, and the rules that make a registration fail before any window system is asked.

#include "platform/desktop/hot_keys.h"

#include <optional>
#include <vector>

namespace vexa::platform {

class HotKeyTable {
public:
    // True when `registration` is well formed and neither its id nor its combination is taken.
    bool accepts(const HotKeyEvent& registration) const;

    // Adds a registration that `accepts` allowed; returns whether it was added.
    bool add(const HotKeyEvent& registration);

    std::optional<HotKeyEvent> remove(HotKeyReceiver receiver, int id);
    std::optional<HotKeyEvent> find(unsigned modifiers, unsigned virtualKey) const;

    const std::vector<HotKeyEvent>& registrations() const { return m_registrations; }

private:
    std::vector<HotKeyEvent> m_registrations;
};

} // namespace vexa::platform
